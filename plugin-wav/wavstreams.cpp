// Reading and writing the sample frames of WAV files.
#include "plugin-wav/wavstreams.h"

#include "plugin-wav/wavbytes.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace {

// 44 bytes: the 12-byte RIFF header, a format chunk of 8 header bytes plus a 16-byte body, and the
// 8-byte header of the data chunk.
constexpr std::size_t kHeaderSize = 44;
// The largest data chunk a RIFF file can describe: its size field, and the RIFF size, which
// also counts the rest of the header and the pad byte, are 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderSize - 8) - 1;

// Read uses this before every read, and Complete uses it to go back and rewrite the header;
// offsets above LLONG_MAX are refused before the cast to off_t.
bool SeekTo(std::FILE *file, std::uint64_t offset) {
  return offset <= static_cast<std::uint64_t>(LLONG_MAX) &&
         fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// A header for a file whose data chunk holds dataBytes bytes.
void BuildHeader(unsigned char (&header)[kHeaderSize], const WaveStreamFormat &format,
                 std::uint64_t dataBytes) {
  // Write keeps dataBytes at or below kMaxDataBytes, so this cast and the RIFF size stay in 32
  // bits; for example, 3 data bytes give a RIFF size of 36 + 3 + 1 pad = 40.
  const std::uint32_t data = static_cast<std::uint32_t>(dataBytes);
  std::copy_n("RIFF", 4, header);
  PutLE32(header + 4, static_cast<std::uint32_t>(kHeaderSize - 8 + dataBytes + (dataBytes & 1)));
  std::copy_n("WAVEfmt ", 8, header + 8);
  PutLE32(header + 16, 16);
  PutLE16(header + 20, format.formatTag);
  PutLE16(header + 22, format.channels);
  PutLE32(header + 24, format.samplesPerSec);
  // Recomputed from the rate and block size: IsWritableWavFormat has already checked that their
  // product fits in 32 bits.
  PutLE32(header + 28, format.samplesPerSec * format.blockAlign);
  PutLE16(header + 32, format.blockAlign);
  PutLE16(header + 34, format.bitsPerSample);
  std::copy_n("data", 4, header + 36);
  PutLE32(header + 40, data);
}

} // namespace

std::unique_ptr<TWavReader> TWavReader::Open(const char *fileName) {
  std::FILE *file = std::fopen(fileName, "rb");
  if (!file)
    return nullptr;
  struct stat info {};
  TWavLayout layout;
  // Only a regular file passes, so st_size is the length that ReadWavLayout checks every chunk
  // against; on any failure the file is closed before null is returned.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) ||
      !ReadWavLayout(file, static_cast<std::uint64_t>(info.st_size), layout)) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<TWavReader>(new TWavReader(file, layout));
}

TWavReader::TWavReader(std::FILE *file, const TWavLayout &layout) : file_(file), layout_(layout) {
  format_ = layout.Format;
}

TWavReader::~TWavReader() {
  std::fclose(file_);
}

// Only the frame number changes; each Read seeks the file to DataOffset + position * blockAlign
// itself.
bool TWavReader::Seek(std::uint32_t position) {
  if (position >= static_cast<std::uint32_t>(layout_.Frames))
    return false;
  position_ = static_cast<int>(position);
  return true;
}

int TWavReader::Read(void *buffer, int frames) {
  if (frames <= 0 || position_ >= layout_.Frames)
    return 0;
  // Example: with 1000 frames, position 990 and 64 asked for, wanted is 10.
  const int wanted = std::min(frames, layout_.Frames - position_);
  const std::size_t frameBytes = format_.blockAlign;
  const std::uint64_t offset =
      layout_.DataOffset + static_cast<std::uint64_t>(position_) * frameBytes;
  if (!SeekTo(file_, offset))
    return -1;
  // Only whole frames count: with blockAlign 4 and 10 bytes read, got is 2. The next Read starts
  // again at that frame boundary.
  const std::size_t got =
      std::fread(buffer, 1, static_cast<std::size_t>(wanted) * frameBytes, file_) / frameBytes;
  if (got == 0)
    return -1; // the file no longer holds what its header promised
  position_ += static_cast<int>(got);
  return static_cast<int>(got);
}

std::unique_ptr<TWavWriter> TWavWriter::Create(const char *fileName, const WaveStreamFormat &format,
                                               bool overwrite) {
  if (!IsWritableWavFormat(format))
    return nullptr;
  // "x" creates the file only when it does not exist, in one step with the check.
  std::FILE *file = std::fopen(fileName, overwrite ? "wb" : "wbx");
  if (!file)
    return nullptr;
  unsigned char header[kHeaderSize];
  BuildHeader(header, format, 0);
  // The header first says 0 data bytes, and Complete rewrites it with the real sizes. If even this
  // write fails, the file is removed.
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    std::fclose(file);
    std::remove(fileName);
    return nullptr;
  }
  return std::unique_ptr<TWavWriter>(new TWavWriter(file, fileName, format));
}

TWavWriter::TWavWriter(std::FILE *file, std::string fileName, const WaveStreamFormat &format)
    : file_(file), fileName_(std::move(fileName)) {
  format_ = format;
}

TWavWriter::~TWavWriter() {
  // Complete runs before fclose, and the file is removed if either fails, including after a failed
  // Write. This way no header is left that disagrees with the data.
  const bool complete = Complete();
  if (std::fclose(file_) != 0 || !complete)
    std::remove(fileName_.c_str());
}

bool TWavWriter::Complete() {
  if (failed_)
    return false;
  // An odd data size needs the RIFF pad byte that BuildHeader counts; for example, one frame of
  // 3-channel 8-bit audio is 3 bytes, plus 1 pad.
  if ((dataBytes_ & 1) && std::fputc(0, file_) == EOF)
    return false;
  unsigned char header[kHeaderSize];
  BuildHeader(header, format_, dataBytes_);
  return SeekTo(file_, 0) && std::fwrite(header, 1, sizeof header, file_) == sizeof header &&
         std::fflush(file_) == 0;
}

int TWavWriter::Write(const void *buffer, int frames) {
  if (frames < 0 || (frames > 0 && !buffer))
    return -1;
  const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * format_.blockAlign;
  // Both limits are checked before anything is written. A refused call writes nothing and does not
  // set failed_, and frames_ stays within int.
  if (dataBytes_ + bytes > kMaxDataBytes || frames > INT_MAX - frames_)
    return -1;
  if (bytes > 0 && std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), file_) != bytes) {
    // After a short write the data chunk is of unknown length, so Complete will fail and the
    // destructor removes the file.
    failed_ = true;
    return -1;
  }
  dataBytes_ += bytes;
  frames_ += frames;
  return frames;
}
