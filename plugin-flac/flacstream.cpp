// Reading FLAC files frame by frame through libFLAC's stream decoder.
#include "plugin-flac/flacstream.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// True when the file starts, after any ID3v2 tag, with the FLAC stream marker.
bool StartsAsFlac(const char *fileName) {
  // The file is opened, checked and closed here on its own, so a file of another kind is refused
  // before any libFLAC decoder is created.
  std::FILE *file = std::fopen(fileName, "rb");
  if (!file)
    return false;
  // Ten bytes hold an ID3v2 header; only the first four are read unless they begin with "ID3".
  unsigned char head[10];
  bool flac = false;
  if (std::fread(head, 1, 4, file) == 4) {
    if (std::memcmp(head, "ID3", 3) == 0 && std::fread(head + 4, 1, 6, file) == 6) {
      // A syncsafe size (7 bits per byte) after the version and flags; a footer adds 10 bytes.
      const long size = (head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 |
                        (head[9] & 0x7F);
      const long footer = (head[5] & 0x10) ? 10 : 0;
      // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, so the marker is read at offset
      // 267, or 277 when flag 0x10 adds the footer; a seek or read that fails clears head[0], so
      // the comparison below fails.
      if (std::fseek(file, 10 + size + footer, SEEK_SET) != 0 || std::fread(head, 1, 4, file) != 4)
        head[0] = 0;
    }
    flac = std::memcmp(head, "fLaC", 4) == 0;
  }
  std::fclose(file);
  return flac;
}

} // namespace

std::unique_ptr<TFlacStream> TFlacStream::Open(const char *fileName) {
  // The cheap header check runs first, so libFLAC is initialised only for files that begin like
  // FLAC.
  if (!StartsAsFlac(fileName))
    return nullptr;
  std::unique_ptr<TFlacStream> stream(new TFlacStream);
  // Returning null drops the half-built stream, and its destructor releases whatever decoder Start
  // had created.
  if (!stream->Start(fileName))
    return nullptr;
  return stream;
}

TFlacStream::TFlacStream() = default;

TFlacStream::~TFlacStream() {
  if (decoder_) {
    // finish closes the file that init_file opened; delete then frees the decoder itself.
    FLAC__stream_decoder_finish(decoder_);
    FLAC__stream_decoder_delete(decoder_);
  }
}

bool TFlacStream::Start(const char *fileName) {
  decoder_ = FLAC__stream_decoder_new();
  // The callbacks get this as client data, so OnMetadata fills info_ while the metadata is
  // processed; a reported error or a missing STREAMINFO refuses the file even when libFLAC's own
  // calls succeed.
  if (!decoder_ ||
      FLAC__stream_decoder_init_file(decoder_, fileName, &OnWrite, &OnMetadata, &OnError, this) !=
          FLAC__STREAM_DECODER_INIT_STATUS_OK ||
      !FLAC__stream_decoder_process_until_end_of_metadata(decoder_) || errorSeen_ ||
      !gotStreamInfo_)
    return false;
  // A length of 0 means "unknown" (a stream written to a pipe); the interface needs it up front.
  if (info_.channels < 1 || info_.channels > 8 || info_.bits_per_sample < 4 ||
      info_.bits_per_sample > 32 || info_.sample_rate == 0 || info_.total_samples == 0 ||
      info_.total_samples > INT32_MAX)
    return false;
  // The order matters: format_ comes from the packer, and pending_'s block alignment comes from
  // format_.
  packer_ = TPcmPacker(static_cast<int>(info_.bits_per_sample));
  format_ = packer_.Format(static_cast<int>(info_.channels), info_.sample_rate);
  pending_.SetBlockAlign(format_.blockAlign);
  // total_samples was checked against INT32_MAX above, so this cast keeps its value.
  sampleCount_ = static_cast<int>(info_.total_samples);
  static const unsigned char kNoMd5[16] = {};
  hasMd5_ = std::memcmp(info_.md5sum, kNoMd5, sizeof kNoMd5) != 0;
  // The last frame must be there: a truncated file is refused now rather than cut short later.
  return Seek(static_cast<std::uint32_t>(sampleCount_ - 1)) && Seek(0);
}

bool TFlacStream::Seek(std::uint32_t position) {
  // A position at or past the end is refused before the decoder is touched, leaving position_ and
  // failed_ as they were.
  if (position >= static_cast<std::uint32_t>(sampleCount_))
    return false;
  const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder_);
  // libFLAC leaves the decoder in these states after an aborted write or a failed seek; flushing
  // returns it to one from which it can seek again.
  if (state == FLAC__STREAM_DECODER_ABORTED || state == FLAC__STREAM_DECODER_SEEK_ERROR)
    FLAC__stream_decoder_flush(decoder_);
  pending_.Clear();
  // Frames the seek delivers through Take are counted on from here, so pending_ holds audio
  // starting at position.
  decodedEnd_ = position;
  errorSeen_ = false;
  // Each seek restarts the digest, so seeking back to 0 after a partial read begins a fresh pass
  // that can be checked.
  md5Active_ = position == 0 && hasMd5_;
  md5Checked_ = false;
  md5_.reset();
  // While this is set, Take skips its sample-number order check for the frames the seek produces.
  seeking_ = true;
  const bool ok = FLAC__stream_decoder_seek_absolute(decoder_, position) && !errorSeen_;
  seeking_ = false;
  // A good seek clears an earlier failure; a bad one makes Read return -1 until the next good
  // seek.
  failed_ = !ok;
  if (ok)
    position_ = static_cast<int>(position);
  return ok;
}

int TFlacStream::Read(void *buffer, int frames) {
  if (failed_)
    return -1;
  // Example: with 1000 frames, position_ 990 and 64 asked, wanted is 10; at the end it is 0 and
  // Read returns 0.
  const int wanted = std::min(frames, sampleCount_ - position_);
  if (wanted <= 0)
    return 0;
  // The digest is compared once the last frame is decoded, before its samples are handed out, so a
  // mismatch fails the read that would deliver the stream's end.
  if (!Fill(static_cast<std::size_t>(wanted)) ||
      (decodedEnd_ == static_cast<std::uint64_t>(sampleCount_) && !Md5Matches())) {
    failed_ = true;
    return -1;
  }
  const auto got = static_cast<int>(pending_.TakeInto(buffer, static_cast<std::size_t>(wanted)));
  // position_ advances by what was actually copied, keeping it at the front of pending_.
  position_ += got;
  return got;
}

bool TFlacStream::Fill(std::size_t frames) {
  // Each process_single call decodes at most one frame, which reaches pending_ through OnWrite and
  // Take.
  while (pending_.Frames() < frames && decodedEnd_ < static_cast<std::uint64_t>(sampleCount_)) {
    const std::uint64_t before = decodedEnd_;
    // Take sets errorSeen_ on a frame it rejects and OnError on damage libFLAC reports, so either
    // ends the fill.
    if (!FLAC__stream_decoder_process_single(decoder_) || errorSeen_)
      return false;
    // No new frame and no error means the file ended before the audio it announced.
    if (decodedEnd_ == before &&
        FLAC__stream_decoder_get_state(decoder_) == FLAC__STREAM_DECODER_END_OF_STREAM)
      return false;
  }
  return true;
}

bool TFlacStream::Md5Matches() {
  // After the first check, later calls return true, so the digest's result is taken only once.
  if (!md5Active_ || md5Checked_)
    return true;
  md5Checked_ = true;
  const QByteArray sum = md5_.result();
  return sum.size() == 16 && std::memcmp(sum.constData(), info_.md5sum, 16) == 0;
}

FLAC__StreamDecoderWriteStatus TFlacStream::OnWrite(const FLAC__StreamDecoder *,
                                                    const FLAC__Frame *frame,
                                                    const FLAC__int32 *const buffer[], void *self) {
  // The client data is the stream that Start registered.
  return static_cast<TFlacStream *>(self)->Take(*frame, buffer);
}

FLAC__StreamDecoderWriteStatus TFlacStream::Take(const FLAC__Frame &frame,
                                                 const FLAC__int32 *const buffer[]) {
  const FLAC__FrameHeader &header = frame.header;
  // A frame that contradicts the stream's own description, or that leaves a gap after the one
  // before, is damage however well its CRC came out.
  const bool inOrder = seeking_ || header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER ||
                       header.number.sample_number == decodedEnd_;
  // Example: with 1000 frames, decodedEnd_ 990 and a 4096-frame block reach past the stated
  // length, so the decode is aborted and Fill or Seek see errorSeen_.
  if (errorSeen_ || !gotStreamInfo_ || header.channels != info_.channels ||
      header.bits_per_sample != info_.bits_per_sample || !inOrder ||
      decodedEnd_ + header.blocksize > static_cast<std::uint64_t>(sampleCount_)) {
    errorSeen_ = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  const unsigned channels = header.channels, frames = header.blocksize;
  // Space for the frame is reserved in pending_ first; PutFrames packs into it and returns the
  // end, so out - start is the packed size in bytes.
  unsigned char *const start = pending_.Append(frames);
  unsigned char *const out = packer_.PutFrames(buffer, channels, frames, start);
  if (md5Active_) {
    // Example: 24 bits give 3 bytes and take the direct path; 20 bits also give 3 bytes but go
    // through the loop below, as do 8 bits.
    const unsigned bytes = (header.bits_per_sample + 7) / 8;
    if (bytes > 1 && header.bits_per_sample % 8 == 0) {
      // Whole bytes of signed samples: what the MD5 runs over is what is delivered.
      md5_.addData(QByteArrayView(start, out - start));
    } else {
      md5Bytes_.resize(static_cast<std::size_t>(frames) * channels * bytes);
      unsigned char *m = md5Bytes_.data();
      for (unsigned i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) {
          // The unsigned cast keeps the two's-complement bits, so -2 at 20 bits is written as FE
          // FF FF.
          const auto v = static_cast<std::uint32_t>(buffer[c][i]);
          for (unsigned b = 0; b < bytes; ++b)
            *m++ = static_cast<unsigned char>(v >> (8 * b));
        }
      md5_.addData(QByteArrayView(md5Bytes_.data(), static_cast<qsizetype>(md5Bytes_.size())));
    }
  }
  // decodedEnd_ moves only for accepted frames, which lets Fill tell a decoded frame from a call
  // that produced none.
  decodedEnd_ += frames;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void TFlacStream::OnMetadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata,
                             void *self) {
  auto *stream = static_cast<TFlacStream *>(self);
  // Only the first STREAMINFO block is taken; any later one is ignored.
  if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO && !stream->gotStreamInfo_) {
    stream->info_ = metadata->data.stream_info;
    stream->gotStreamInfo_ = true;
  }
}

void TFlacStream::OnError(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *self) {
  // The status is dropped: any reported error fails the running Start, Seek or Fill, and Take
  // rejects frames until a seek clears the flag.
  static_cast<TFlacStream *>(self)->errorSeen_ = true;
}
