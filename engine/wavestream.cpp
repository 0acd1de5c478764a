// The feeder: header, then the PCM block by block, strictly forward.
#include "engine/wavestream.h"

#include "crc/crc32.h"
#include "messages/error.h"
#include "messages/str.h"
#include "platform/handover.h"
#include "platform/pipe.h"
#include "plugins/pcmsink.h"
#include "plugins/waveinputstream.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Appends value as four little-endian bytes, the byte order of every RIFF size field; e.g. 36
// becomes the bytes 24 00 00 00.
void PutU32(QByteArray &bytes, std::uint32_t value) {
  char le[4];
  qToLittleEndian(value, le);
  bytes.append(le, 4);
}

} // namespace

QByteArray MakeWaveStreamHeader(const WaveStreamFormat &format, std::uint32_t sampleCount) {
  // A track of more bytes than a RIFF size counts (over an hour of 192 kHz audio) says "size
  // unknown", so the encoder reads to the end of its input instead of stopping at a wrapped size.
  const std::uint64_t bytes = static_cast<std::uint64_t>(sampleCount) * format.blockAlign;
  // The byte count is taken in 64 bits so sampleCount * blockAlign cannot wrap first, and the 36
  // covers the header bytes after the RIFF size field; e.g. 1,000 frames of blockAlign 4 give a
  // data size of 4,000 and a RIFF size of 4,036.
  const bool unknown = bytes + 36 > 0xFFFFFFFFu;
  const std::uint32_t dataSize = unknown ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
  QByteArray header;
  header.reserve(44);
  header.append("RIFF", 4);
  PutU32(header, unknown ? 0xFFFFFFFFu : dataSize + 36);
  header.append("WAVEfmt ", 8);
  PutU32(header, 16);
  // The format's first 16 bytes go in unchanged as the fmt chunk's body, so the header is right
  // only while those bytes already hold the fmt fields in WAV order and byte order.
  header.append(reinterpret_cast<const char *>(&format), 16);
  header.append("data", 4);
  PutU32(header, dataSize);
  return header;
}

// A single piece goes through the piece constructor, so both constructors share its handle check
// and its start.
TWaveStreamWriteThread::TWaveStreamWriteThread(int writeHandle, TWaveInputStream *stream,
                                               int startSample, int sampleCount, TCrc32Base *crc,
                                               ProgressHandler onProgress)
    : TWaveStreamWriteThread(writeHandle, {TFeedPiece{stream, startSample, sampleCount}}, crc,
                             std::move(onProgress)) {}

TWaveStreamWriteThread::TWaveStreamWriteThread(int writeHandle, std::vector<TFeedPiece> pieces,
                                               TCrc32Base *crc, ProgressHandler onProgress)
    : WriteHandle(writeHandle), Pieces(std::move(pieces)), Crc(crc),
      OnProgress(std::move(onProgress)) {
  // The check comes before the thread is started, so a throw leaves no thread running.
  if (WriteHandle < 0) {
    throw TError(str::_err_WSInvalidWH);
  }
  HandOverOnFinish(*this);
  start();
}

TWaveStreamWriteThread::~TWaveStreamWriteThread() {
  JoinThread(*this);
}

void TWaveStreamWriteThread::run() {
  // Signalled before the header, so a waiter learns the thread runs even when the feed ends at
  // once.
  StartedEvent.Set();
  // A write counts only when WritePipe reports every byte taken; a stop is the thread's
  // interruption request.
  struct TPipeOutput final : TWaveFeedOutput {
    explicit TPipeOutput(TWaveStreamWriteThread &thread) : Thread(thread) {}
    bool Write(const char *bytes, std::size_t count) override {
      return WritePipe(Thread.WriteHandle, bytes, count) == static_cast<std::int64_t>(count);
    }
    bool StopRequested() override { return Thread.isInterruptionRequested(); }
    TWaveStreamWriteThread &Thread;
  } output(*this);
  try {
    // No sinks are passed: this thread feeds only the pipe and the CRC.
    const TFeedResult fed = FeedWaveStream(Pieces, Crc, {}, output, [this](int frames) {
      if (OnProgress) {
        OnProgress(*this, frames);
      }
    });
    audioEnded_ = fed == TFeedResult::AudioEnded;
    // BeyondStream gives 0 because nothing was attempted; every other result but Complete,
    // NoFormat included, gives -1.
    result_ = fed == TFeedResult::Complete || fed == TFeedResult::BeyondStream ? 0 : -1;
  } catch (...) {
    result_ = -1;
  }
  // Reached after every result and after an exception alike, so the reader always sees the end of
  // its input.
  CloseHandle(WriteHandle);
}

TFeedResult FeedWaveStream(const std::vector<TFeedPiece> &pieces, TCrc32Base *crc,
                           const std::vector<TTrackPcmSink *> &sinks, TWaveFeedOutput &output,
                           const std::function<void(int frames)> &progress) {
  // Every check before the header returns before anything is written, so a failed check leaves the
  // output empty.
  if (pieces.empty()) {
    return TFeedResult::NoFormat;
  }
  std::uint32_t sampleCount = 0;
  for (const TFeedPiece &piece : pieces) {
    if (piece.Stream == nullptr) {
      return TFeedResult::NoFormat;
    }
    // E.g. StartSample 100 and SampleCount 50 on a stream of 120 frames give an end of 150, past
    // 120, so BeyondStream.
    const std::uint32_t end = static_cast<std::uint32_t>(piece.StartSample) +
                              static_cast<std::uint32_t>(piece.SampleCount);
    if (end > static_cast<std::uint32_t>(piece.Stream->SampleCount)) {
      return TFeedResult::BeyondStream;
    }
    // The header counts all pieces together; pieces of 300 and 200 frames give a header for 500.
    sampleCount += static_cast<std::uint32_t>(piece.SampleCount);
  }
  // Only the first piece's format is read; every later piece's frames are cut by this blockAlign
  // too.
  const WaveStreamFormat &format = pieces.front().Stream->Format;
  const int blockAlign = format.blockAlign;
  if (blockAlign <= 0) {
    // No frame size: nothing can be cut into frames, and the encoder sees an empty input.
    return TFeedResult::NoFormat;
  }
  // Sinks get Begin before the header is written, so a sink can see Begin and then, on any early
  // return, never End.
  for (TTrackPcmSink *sink : sinks) {
    sink->Begin(format, sampleCount);
  }
  const QByteArray header = MakeWaveStreamHeader(format, sampleCount);
  if (!output.Write(header.constData(), static_cast<std::size_t>(header.size()))) {
    // An encoder that takes not even the header makes nothing of this track.
    return TFeedResult::OutputClosed;
  }
  if (output.StopRequested()) {
    return TFeedResult::Stopped;
  }
  std::vector<char> buffer(kWaveStreamBlockBytes);
  // E.g. blockAlign 4 gives 51,200 frames per block; blockAlign 6 gives 34,133 frames and leaves 2
  // bytes of the buffer unused.
  const int framesPerBlock = kWaveStreamBlockBytes / blockAlign;
  for (const TFeedPiece &piece : pieces) {
    int remaining = piece.SampleCount;
    while (remaining > 0) {
      if (output.StopRequested()) {
        return TFeedResult::Stopped;
      }
      // The last block of a piece is shorter: 120,000 frames at 51,200 per block are read as
      // 51,200, 51,200 and 17,600.
      const int want = std::min(remaining, framesPerBlock);
      const int got = piece.Stream->Read(buffer.data(), want);
      // A negative got counts as zero bytes, so a failed read reaches nothing and the next test
      // returns AudioEnded.
      const std::size_t bytes = static_cast<std::size_t>(std::max(got, 0)) * blockAlign;
      // Frames read always reach the CRC, also when a short read stops the track here.
      if (crc != nullptr && bytes > 0) {
        crc->Update(buffer.data(), bytes);
      }
      // A short block's frames have reached the CRC but never the sinks or the output.
      if (got != want) {
        return TFeedResult::AudioEnded;
      }
      for (TTrackPcmSink *sink : sinks) {
        sink->Block(buffer.data(), bytes);
      }
      if (!output.Write(buffer.data(), bytes)) {
        // A write that fails during a stop is reported as Stopped, so closing the pipe on a stop
        // is not taken for the reader giving up.
        return output.StopRequested() ? TFeedResult::Stopped : TFeedResult::OutputClosed;
      }
      if (progress) {
        progress(got);
      }
      remaining -= got;
    }
  }
  // Reached only once every piece's frames were written; each early return leaves the sinks
  // without End.
  for (TTrackPcmSink *sink : sinks) {
    sink->End();
  }
  return TFeedResult::Complete;
}
