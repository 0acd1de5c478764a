// Reading WavPack files through libwavpack.
#include "plugin-wavpack/wavpackstream.h"

#include <wavpack/wavpack.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// True when the file is a whole chain of WavPack blocks from its first byte, each block's size
// leading to the next, up to the file's end or to the tags a WavPack file may end with (APEv2,
// ID3v1). A file cut short anywhere, in its audio or in the trailing block that holds the MD5,
// fails here.
bool IsWholeWavPack(const char *fileName) {
  std::FILE *file = std::fopen(fileName, "rb");
  if (!file)
    return false;
  bool whole = false;
  long at = 0;
  int blocks = 0;
  for (;;) {
    unsigned char head[8];
    if (std::fseek(file, at, SEEK_SET) != 0)
      break;
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (got == 0 && blocks > 0) {
      whole = true; // the last block ended where the file ends
      break;
    }
    if (got < sizeof head)
      break;
    if (std::memcmp(head, "wvpk", 4) != 0) {
      if (blocks > 0 && std::memcmp(head, "APETAGEX", 8) == 0) {
        whole = true;
      } else if (blocks > 0 && std::memcmp(head, "TAG", 3) == 0) {
        whole = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == at + 128;
      }
      break;
    }
    const long size = static_cast<long>(head[4] | head[5] << 8 | head[6] << 16 |
                                        static_cast<unsigned long>(head[7]) << 24);
    if (size < 24 || size > (1L << 30))
      break;
    at += 8 + size;
    ++blocks;
  }
  if (whole && std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) < at)
    whole = false; // the last block runs past the end
  std::fclose(file);
  return whole;
}

} // namespace

std::unique_ptr<TWavPackStream> TWavPackStream::Open(const char *fileName) {
  if (!IsWholeWavPack(fileName))
    return nullptr;
  std::unique_ptr<TWavPackStream> stream(new TWavPackStream(fileName));
  if (!stream->Start())
    return nullptr;
  return stream;
}

TWavPackStream::TWavPackStream(std::string fileName) : fileName_(std::move(fileName)) {}

TWavPackStream::~TWavPackStream() {
  CloseContext();
}

bool TWavPackStream::OpenContext() {
  char error[80] = {};
  // The wrapper flag lets the library read the trailing block, where the MD5 is kept; float
  // samples come scaled to the nominal -1.0 to 1.0 whatever exponent the file keeps them at.
  context_ =
      WavpackOpenFileInput(fileName_.c_str(), error, OPEN_WVC | OPEN_WRAPPER | OPEN_NORMALIZE, 0);
  errors_ = 0;
  return context_ != nullptr;
}

void TWavPackStream::CloseContext() {
  if (context_)
    WavpackCloseFile(context_);
  context_ = nullptr;
}

bool TWavPackStream::Start() {
  if (!OpenContext())
    return false;
  const int mode = WavpackGetMode(context_);
  qualifyMode_ = WavpackGetQualifyMode(context_);
  channels_ = WavpackGetNumChannels(context_);
  const int bytes = WavpackGetBytesPerSample(context_);
  const std::int64_t total = WavpackGetNumSamples64(context_);
  const std::uint32_t rate = WavpackGetSampleRate(context_);
  const bool floating = mode & MODE_FLOAT;
  if ((floating && bytes != 4) || (qualifyMode_ & QMODE_DSD_AUDIO) || channels_ < 1 ||
      channels_ > 255 || bytes < 1 || bytes > 4 || rate == 0 || total <= 0 || total > INT32_MAX)
    return false;
  // Float samples arrive as the bits of 32-bit IEEE floats, which the packer passes on as they are.
  packer_ = TPcmPacker(bytes * 8);
  format_ = packer_.Format(channels_, rate);
  if (floating)
    format_.formatTag = WAVESTREAM_FORMAT_FLOAT;
  sampleCount_ = static_cast<int>(total);
  // The MD5 is that of the original audio: a lossy file (hybrid without its correction file)
  // cannot match it.
  WavpackSeekTrailingWrapper(context_);
  hasMd5_ = (mode & MODE_LOSSLESS) && WavpackGetMD5Sum(context_, streamMd5_);
  // The last frame must be there: a truncated file is refused now rather than cut short later.
  std::vector<unsigned char> last(format_.blockAlign);
  return Seek(static_cast<std::uint32_t>(sampleCount_ - 1)) && Read(last.data(), 1) == 1 && Seek(0);
}

bool TWavPackStream::Seek(std::uint32_t position) {
  if (position >= static_cast<std::uint32_t>(sampleCount_))
    return false;
  // A failed seek leaves the library's context unusable: it is opened anew.
  if (!context_ || !WavpackSeekSample64(context_, position)) {
    CloseContext();
    if (!OpenContext() || !WavpackSeekSample64(context_, position)) {
      CloseContext();
      failed_ = true;
      return false;
    }
  }
  errors_ = WavpackGetNumErrors(context_);
  failed_ = false;
  position_ = static_cast<int>(position);
  md5Active_ = position == 0 && hasMd5_;
  md5_.reset();
  return true;
}

int TWavPackStream::Read(void *buffer, int frames) {
  if (failed_ || !context_)
    return -1;
  const int wanted = std::min(frames, sampleCount_ - position_);
  if (wanted <= 0)
    return 0;
  samples_.resize(static_cast<std::size_t>(wanted) * channels_);
  const auto got = static_cast<int>(
      WavpackUnpackSamples(context_, samples_.data(), static_cast<std::uint32_t>(wanted)));
  const int errors = WavpackGetNumErrors(context_);
  // Fewer frames than the file announced, or a block whose checksum failed: damage.
  bool ok = got == wanted && errors == errors_;
  if (ok && md5Active_) {
    HashSamples(samples_.data(), samples_.size());
    if (position_ + got == sampleCount_) {
      const QByteArray sum = md5_.result();
      ok = sum.size() == 16 && std::memcmp(sum.constData(), streamMd5_, 16) == 0;
    }
  }
  if (!ok) {
    failed_ = true;
    return -1;
  }
  auto *out = static_cast<unsigned char *>(buffer);
  for (const std::int32_t sample : samples_)
    packer_.Put(sample, out);
  position_ += got;
  return got;
}

void TWavPackStream::HashSamples(const std::int32_t *samples, std::size_t count) {
  const int bytes = packer_.ContainerBytes();
  const bool bigEndian = qualifyMode_ & QMODE_BIG_ENDIAN;
  std::uint32_t flip = 0;
  if (bytes == 1 && !(qualifyMode_ & QMODE_SIGNED_BYTES))
    flip = 0x80;
  else if (bytes > 1 && (qualifyMode_ & QMODE_UNSIGNED_WORDS))
    flip = 1u << (bytes * 8 - 1);
  md5Bytes_.resize(count * static_cast<std::size_t>(bytes));
  unsigned char *m = md5Bytes_.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(samples[i]) ^ flip;
    for (int b = 0; b < bytes; ++b)
      *m++ = static_cast<unsigned char>(v >> (8 * (bigEndian ? bytes - 1 - b : b)));
  }
  md5_.addData(QByteArrayView(md5Bytes_.data(), static_cast<qsizetype>(md5Bytes_.size())));
}
