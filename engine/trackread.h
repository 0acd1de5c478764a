// Reading a track's frames from the run's input streams whatever earlier tracks left behind:
// bringing a stream to the track's first frame, and reading what the track's feeder left
// unread through the track's CRC so that the CRC still covers every frame of the image. A
// track's audio is one piece of one stream, or two when it ends with the gap at the start of the
// next file.
#pragma once

#include <cstdint>
#include <vector>

class TCrc32Base;
class TWaveInputStream;

// Moves stream to frame. A stream that stands there stays; otherwise the plug-in seeks, and
// when it cannot, the frames up to frame are read and dropped (when frame lies ahead). False
// when the stream cannot be brought there.
bool PositionStream(TWaveInputStream &stream, std::uint32_t frame);

// Reads the frames from the stream's position up to (not including) end, feeds them to crc (may
// be null) and drops them. Nothing is read when the stream stands at or beyond end. True when
// the stream reached end; false when the audio ended or the plug-in failed before, or the
// calling thread was asked to stop.
bool ReadThrough(TWaveInputStream &stream, std::uint32_t end, TCrc32Base *crc);

// FrameCount frames of Stream from FirstFrame on.
struct TFeedPiece {
  TWaveInputStream *Stream = nullptr;
  std::uint32_t FirstFrame = 0;
  std::uint32_t FrameCount = 0;
};
using TFeedPieces = std::vector<TFeedPiece>;

// Reads what is left of the pieces through crc (may be null) and drops it: each piece from where
// its stream stands when that lies inside the piece, from its first frame when the stream stands
// elsewhere (a piece nobody has read yet). True when every piece was read to its end.
bool ReadPiecesThrough(const TFeedPieces &pieces, TCrc32Base *crc);

// Where reading the pieces stopped: from the first piece whose stream does not stand at its end,
// the frames left to the end of the last piece, and whether that stream stood at or past the
// frames its plug-in announced. Frames 0 when every piece was read.
struct TPiecesLeft {
  std::uint32_t Frames = 0;
  bool PastAnnounced = false;
};
TPiecesLeft PiecesLeft(const TFeedPieces &pieces);
