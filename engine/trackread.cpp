// Positioning the input stream and reading frames through the CRC.
#include "engine/trackread.h"

#include "crc/crc32.h"
#include "engine/wavestream.h"
#include "plugins/waveinputstream.h"

#include <QThread>
#include <algorithm>
#include <vector>

// A failed seek can only be made good by reading forward without a CRC, so a stream already past
// frame fails.
bool PositionStream(TWaveInputStream &stream, std::uint32_t frame) {
  if (stream.Position() == frame || stream.Seek(frame))
    return true;
  return stream.Position() < frame && ReadThrough(stream, frame, nullptr);
}

// A stream at or past end reads nothing and succeeds only when exactly at end. A blockAlign of
// zero or less cannot size a block and fails.
bool ReadThrough(TWaveInputStream &stream, std::uint32_t end, TCrc32Base *crc) {
  const int blockAlign = stream.Format.blockAlign;
  if (stream.Position() >= end)
    return stream.Position() == end;
  if (blockAlign <= 0)
    return false;
  const std::uint32_t framesPerBlock =
      kWaveStreamBlockBytes / static_cast<std::uint32_t>(blockAlign);
  // The buffer holds whole frames only; any bytes of kWaveStreamBlockBytes beyond the last whole
  // frame go unused.
  std::vector<char> buffer(static_cast<std::size_t>(framesPerBlock) * blockAlign);
  // A break stops a long read at once; the CRC is then partial anyway.
  const QThread *thread = QThread::currentThread();
  while (stream.Position() < end) {
    if (thread != nullptr && thread->isInterruptionRequested())
      return false;
    // want never exceeds the frames left, so the read cannot pass end. The CRC takes got frames'
    // bytes, and a read of no frames fails with the position left where it stopped.
    const int want = static_cast<int>(std::min(end - stream.Position(), framesPerBlock));
    const int got = stream.Read(buffer.data(), want);
    if (got <= 0)
      return false;
    if (crc != nullptr)
      crc->Update(buffer.data(), static_cast<std::size_t>(got) * blockAlign);
  }
  return true;
}

namespace {

// Both bounds count, so a piece read to its very end still lies inside.
bool Inside(const TFeedPiece &piece) {
  const std::uint32_t at = piece.Stream->Position();
  return at >= piece.FirstFrame && at <= piece.FirstFrame + piece.FrameCount;
}

} // namespace

bool ReadPiecesThrough(const TFeedPieces &pieces, TCrc32Base *crc) {
  for (const TFeedPiece &piece : pieces) {
    if (piece.Stream == nullptr) {
      return false;
    }
    // A stream inside its piece goes on from where it stands, so frames already read never pass
    // through the CRC twice.
    if (!Inside(piece) && !PositionStream(*piece.Stream, piece.FirstFrame)) {
      return false;
    }
    if (!ReadThrough(*piece.Stream, piece.FirstFrame + piece.FrameCount, crc)) {
      return false;
    }
  }
  return true;
}

// Finds the first piece not read to its end and counts from its position, or from its first frame
// when the stream stands outside; every later piece counts whole. For example, pieces 100+50 at
// position 120 and then 200+30 leave 30+30=60 frames. A null stream counts its whole piece.
TPiecesLeft PiecesLeft(const TFeedPieces &pieces) {
  TPiecesLeft left;
  bool found = false;
  for (const TFeedPiece &piece : pieces) {
    if (found) {
      left.Frames += piece.FrameCount;
      continue;
    }
    const std::uint32_t end = piece.FirstFrame + piece.FrameCount;
    if (piece.Stream == nullptr) {
      found = true;
      left.Frames += piece.FrameCount;
      continue;
    }
    const std::uint32_t at = piece.Stream->Position();
    if (Inside(piece) && at == end) {
      continue;
    }
    found = true;
    const std::uint32_t from = Inside(piece) ? at : piece.FirstFrame;
    left.Frames += end - from;
    // Set only for that first unfinished piece; a negative SampleCount never sets it.
    left.PastAnnounced = piece.Stream->SampleCount >= 0 &&
                         from >= static_cast<std::uint32_t>(piece.Stream->SampleCount);
  }
  return left;
}
