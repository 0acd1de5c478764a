// The streams of one track in work.
#include "engine/trackinput.h"

#include "cuesheet/cuesheet.h"
#include "engine/trackread.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/waveinputstream.h"
#include "plugins/wavestreammanager.h"

#include <QFileInfo>
#include <algorithm>

namespace {

std::unique_ptr<TWaveInputStream> OpenPieceStream(TWaveStreamManager &manager,
                                                  const QString &fileName) {
  std::unique_ptr<TWaveInputStream> stream = manager.OpenInputStream(fileName);
  if (!stream) {
    // The error names only the file, not its folder.
    throw TError(str::Format(str::_err_s_WaveStreamNoPlugin, {QFileInfo(fileName).fileName()}));
  }
  return stream;
}

} // namespace

// Segments are opened and positioned in order. A failure throws out of the constructor, which
// destroys the pieces already opened with pieces_.
TTrackInput::TTrackInput(TWaveStreamManager &manager, const TTrackAudio &audio) {
  for (const TAudioSegment &segment : audio) {
    TPiece piece{segment, OpenPieceStream(manager, segment.FileName)};
    if (!PositionStream(*piece.Stream, segment.FirstFrame)) {
      throw TError(str::Format(str::_err_d_WSSeekError, {segment.FirstFrame}));
    }
    pieces_.push_back(std::move(piece));
  }
}

TTrackInput::~TTrackInput() = default;

// With a null CRC, nothing is read. Otherwise each CRC-only piece is read up to its end into the
// CRC, and these frames never reach the encoder.
void TTrackInput::ReadCrcOnlyPieces(TCrc32Base *crc) {
  if (crc == nullptr) {
    return;
  }
  for (TPiece &piece : pieces_) {
    if (piece.Segment.CrcOnly) {
      // A short read leaves the rest to ReadRest, which counts what is missing.
      ReadThrough(*piece.Stream, piece.Segment.FirstFrame + piece.Segment.FrameCount, crc);
    }
  }
}

// CRC-only pieces are left out, and start and count are narrowed to int for the feeder.
std::vector<TFeedPiece> TTrackInput::FeedPieces() const {
  std::vector<TFeedPiece> feed;
  for (const TPiece &piece : pieces_) {
    if (piece.Segment.CrcOnly) {
      continue;
    }
    feed.push_back({piece.Stream.get(), static_cast<int>(piece.Segment.FirstFrame),
                    static_cast<int>(piece.Segment.FrameCount)});
  }
  return feed;
}

// With neither a CRC to finish nor an ended feed there is nothing to count, so the result is 0.
std::uint32_t TTrackInput::ReadRest(TCrc32Base *crc, bool audioEnded) {
  if (crc == nullptr && !audioEnded) {
    return 0;
  }
  // What the feeder left, counted before reading it again moves the streams on.
  std::uint32_t left = 0;
  for (const TPiece &piece : pieces_) {
    const std::uint32_t end = piece.Segment.FirstFrame + piece.Segment.FrameCount;
    // Each position is clamped into its piece before counting. With FirstFrame 100 and FrameCount
    // 50: position 130 leaves 20, 90 leaves 50, and 200 leaves 0.
    left += end - std::min(std::max(piece.Stream->Position(), piece.Segment.FirstFrame), end);
  }
  std::uint32_t missing = 0;
  bool beyondAnnounced = false;
  for (TPiece &piece : pieces_) {
    TWaveInputStream &stream = *piece.Stream;
    const std::uint32_t end = piece.Segment.FirstFrame + piece.Segment.FrameCount;
    // True from ReadThrough means the piece reached its end, so nothing of it is missing.
    if (ReadThrough(stream, end, crc)) {
      continue;
    }
    const std::uint32_t reached = stream.Position();
    if (reached >= end) {
      continue;
    }
    // When the stream announces a length and the read stopped at or past it, the sheet asks for
    // frames the file says it lacks. These are not counted as missing but flagged.
    if (stream.SampleCount >= 0 && reached >= static_cast<std::uint32_t>(stream.SampleCount)) {
      beyondAnnounced = true;
      continue;
    }
    missing += end - reached;
  }
  // Example: the feeder stopped 20 frames short, and this read found all of them; the result is
  // then 20, not 0.
  if (audioEnded && missing == 0 && !beyondAnnounced) {
    // A read that fell short has cut the encoder's input, whatever a second read gets.
    return left;
  }
  return missing;
}

void TTrackInput::CheckReadable(TWaveStreamManager &manager,
                                const std::vector<QString> &fileNames) {
  // Each file is opened and its stream dropped at once, only to raise the no-plugin error before
  // any work starts.
  for (const QString &fileName : fileNames) {
    OpenPieceStream(manager, fileName);
  }
}

// The result lists each file once, in the order tracks first name it; the linear find makes this
// quadratic in the number of files.
std::vector<QString> SheetAudioFiles(const TCueSheet &sheet) {
  std::vector<QString> files;
  for (int i = 0; i < sheet.Count(); ++i) {
    for (const TAudioSegment &segment : TrackAudio(sheet, i)) {
      if (std::find(files.begin(), files.end(), segment.FileName) == files.end()) {
        files.push_back(segment.FileName);
      }
    }
  }
  return files;
}
