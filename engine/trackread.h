// Reading a track's frames from the run's input stream whatever earlier tracks left behind:
// bringing the stream to the track's first frame, and reading what the track's feeder left
// unread through the track's CRC so that the CRC still covers every frame of the image.
#pragma once

#include <cstdint>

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
