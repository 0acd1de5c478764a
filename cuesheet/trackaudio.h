// The audio of one track as the pieces of the sheet's audio files that make it up, in playing
// order. A sheet of one image gives every track one piece of that image; a sheet of several
// files may give a track the end of one file and the gap at the start of the next.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TCueSheet;
class TCueTrack;

struct TAudioSegment {
  QString FileName;
  std::uint32_t FirstFrame = 0;
  std::uint32_t FrameCount = 0;
  // Frames read only for the image's CRC: in no MP3 file (the hidden first track left out).
  bool CrcOnly = false;
};
using TTrackAudio = std::vector<TAudioSegment>;

// The frames of the audio file that make up one track of a one-image sheet: the sheet's first
// track from frame 0 (it carries the audio before its INDEX 01), every later track from its
// INDEX 01 to the frame before the next one's.
struct TTrackRange {
  std::uint32_t FirstFrame = 0;
  std::uint32_t FrameCount = 0;
};
TTrackRange TrackRange(const TCueTrack &track);

// The pieces of the track at index (0-based) of a read sheet: its own file from its INDEX 01 (from
// frame 0 for the sheet's first track) to the frame before the next track's INDEX 01 or to the
// end of the file; then, when the next track starts in another file after a gap, that gap. When
// the sheet leaves the audio before the first track's INDEX 01 out, that audio is the first
// track's first piece, marked CrcOnly.
TTrackAudio TrackAudio(const TCueSheet &sheet, int index);
// The frames of all pieces together that the track's MP3 file holds (CrcOnly pieces not).
std::uint64_t TrackFrameCount(const TTrackAudio &audio);
