// The feeder: header, then the PCM block by block, strictly forward.
#include "engine/wavestream.h"

#include "crc/crc32.h"
#include "messages/error.h"
#include "messages/str.h"
#include "platform/pipe.h"
#include "plugins/waveinputstream.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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
  const bool unknown = bytes + 36 > 0xFFFFFFFFu;
  const std::uint32_t dataSize = unknown ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
  QByteArray header;
  header.reserve(44);
  header.append("RIFF", 4);
  PutU32(header, unknown ? 0xFFFFFFFFu : dataSize + 36);
  header.append("WAVEfmt ", 8);
  PutU32(header, 16);
  header.append(reinterpret_cast<const char *>(&format), 16);
  header.append("data", 4);
  PutU32(header, dataSize);
  return header;
}

TWaveStreamWriteThread::TWaveStreamWriteThread(int writeHandle, TWaveInputStream *stream,
                                               int startSample, int sampleCount, TCrc32Base *crc,
                                               ProgressHandler onProgress)
    : TWaveStreamWriteThread(writeHandle, {TFeedPiece{stream, startSample, sampleCount}}, crc,
                             std::move(onProgress)) {}

TWaveStreamWriteThread::TWaveStreamWriteThread(int writeHandle, std::vector<TFeedPiece> pieces,
                                               TCrc32Base *crc, ProgressHandler onProgress)
    : WriteHandle(writeHandle), Pieces(std::move(pieces)), Crc(crc),
      OnProgress(std::move(onProgress)) {
  if (WriteHandle < 0) {
    throw TError(str::_err_WSInvalidWH);
  }
  start();
}

TWaveStreamWriteThread::~TWaveStreamWriteThread() {
  wait();
}

void TWaveStreamWriteThread::run() {
  StartedEvent.Set();
  try {
    result_ = Deliver();
  } catch (...) {
    result_ = -1;
  }
  CloseHandle(WriteHandle);
}

int TWaveStreamWriteThread::Deliver() {
  if (Pieces.empty()) {
    return -1;
  }
  std::uint32_t sampleCount = 0;
  for (const TFeedPiece &piece : Pieces) {
    if (piece.Stream == nullptr) {
      return -1;
    }
    const std::uint32_t end = static_cast<std::uint32_t>(piece.StartSample) +
                              static_cast<std::uint32_t>(piece.SampleCount);
    if (end > static_cast<std::uint32_t>(piece.Stream->SampleCount)) {
      return 0;
    }
    sampleCount += static_cast<std::uint32_t>(piece.SampleCount);
  }
  const WaveStreamFormat &format = Pieces.front().Stream->Format;
  const int blockAlign = format.blockAlign;
  if (blockAlign <= 0) {
    // No frame size: nothing can be cut into frames, and the encoder sees an empty input.
    return -1;
  }
  const QByteArray header = MakeWaveStreamHeader(format, sampleCount);
  if (WritePipe(WriteHandle, header.constData(), header.size()) != header.size()) {
    return 0;
  }
  if (isInterruptionRequested()) {
    return -1;
  }
  std::vector<char> buffer(kWaveStreamBlockBytes);
  const int framesPerBlock = kWaveStreamBlockBytes / blockAlign;
  for (const TFeedPiece &piece : Pieces) {
    int remaining = piece.SampleCount;
    while (remaining > 0 && !isInterruptionRequested()) {
      const int want = std::min(remaining, framesPerBlock);
      const int got = piece.Stream->Read(buffer.data(), want);
      const std::size_t bytes = static_cast<std::size_t>(std::max(got, 0)) * blockAlign;
      // Frames read always reach the CRC, also when a short read stops the track here.
      if (Crc != nullptr && bytes > 0) {
        Crc->Update(buffer.data(), bytes);
      }
      if (got != want) {
        audioEnded_ = true;
        return -1;
      }
      const std::int64_t written = WritePipe(WriteHandle, buffer.data(), bytes);
      if (written <= 0) {
        return -1;
      }
      if (OnProgress) {
        OnProgress(*this, got);
      }
      if (static_cast<std::size_t>(written) < bytes) {
        return -1;
      }
      remaining -= got;
    }
    if (remaining != 0) {
      return -1;
    }
  }
  return 0;
}
