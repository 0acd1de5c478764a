// The PCM digest and the reading of a track's frames without the encoder.
#include "engine/pcmdigest.h"

#include "crc/crc32.h"
#include "engine/trackinput.h"
#include "engine/wavestream.h"
#include "plugins/waveinputstream.h"

#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <vector>

void TPcmDigestSink::Begin(const WaveStreamFormat &format, std::uint64_t frameCount) {
  // Resetting both members lets one sink serve several tracks, and keeps Result empty until this
  // track's End.
  hash_.reset();
  result_.clear();
  // The format's 16 bytes as the WAV header carries them, then the frame count.
  hash_.addData(QByteArrayView(reinterpret_cast<const char *>(&format), 16));
  char count[8];
  // The count goes in as 8 little-endian bytes whatever the host's byte order, e.g. 588 frames
  // adds 4C 02 00 00 00 00 00 00.
  qToLittleEndian(frameCount, count);
  hash_.addData(QByteArrayView(count, 8));
}

void TPcmDigestSink::Block(const char *bytes, std::size_t count) {
  hash_.addData(QByteArrayView(bytes, static_cast<qsizetype>(count)));
}

void TPcmDigestSink::End() {
  // result_ is set only here, so a read that stops early leaves it empty.
  result_ = hash_.result();
}

bool ReadTrackPcm(TTrackInput &input, TTrackPcmSink &sink, TCrc32Base *crc) {
  // This runs before the fed frames, so whatever it adds to crc comes ahead of them.
  input.ReadCrcOnlyPieces(crc);
  const std::vector<TFeedPiece> pieces = input.FeedPieces();
  if (pieces.empty()) {
    return false;
  }
  std::uint64_t frameCount = 0;
  for (const TFeedPiece &piece : pieces) {
    // Every piece is checked before Begin, so a bad piece never leaves the sink half begun. For
    // example, StartSample 1000 plus SampleCount 500 against a stream of 1400 frames gives 1500 >
    // 1400, so the result is false.
    if (piece.Stream == nullptr || piece.Stream->Format.blockAlign <= 0 ||
        static_cast<std::uint64_t>(piece.StartSample) + piece.SampleCount >
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(piece.Stream->SampleCount))) {
      return false;
    }
    frameCount += static_cast<std::uint64_t>(piece.SampleCount);
  }
  // The first piece's format heads the digest and sets the bytes per frame for every piece.
  const WaveStreamFormat &format = pieces.front().Stream->Format;
  sink.Begin(format, frameCount);
  const int blockAlign = format.blockAlign;
  std::vector<char> buffer(kWaveStreamBlockBytes);
  // Only whole frames fit in a block; any bytes past the last whole frame go unused.
  const int framesPerBlock = kWaveStreamBlockBytes / blockAlign;
  const QThread *thread = QThread::currentThread();
  for (const TFeedPiece &piece : pieces) {
    int remaining = piece.SampleCount;
    while (remaining > 0) {
      if (thread != nullptr && thread->isInterruptionRequested()) {
        return false;
      }
      const int want = std::min(remaining, framesPerBlock);
      const int got = piece.Stream->Read(buffer.data(), want);
      // crc takes even a short read's bytes, but the sink gets no bytes from that read.
      if (got > 0 && crc != nullptr) {
        crc->Update(buffer.data(), static_cast<std::size_t>(got) * blockAlign);
      }
      if (got != want) {
        return false;
      }
      sink.Block(buffer.data(), static_cast<std::size_t>(got) * blockAlign);
      remaining -= got;
    }
  }
  sink.End();
  return true;
}
