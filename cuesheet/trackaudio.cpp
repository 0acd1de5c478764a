// Where each track's audio lies in the sheet's audio files.
#include "cuesheet/trackaudio.h"

#include "cuesheet/cuesheet.h"

TTrackRange TrackRange(const TCueTrack &track) {
  TTrackRange range;
  range.FrameCount = track.LastSample - track.Index01 + 1;
  if (track.TrackNo == 1) {
    range.FrameCount += track.Index01;
  } else {
    range.FirstFrame = track.Index01;
  }
  return range;
}

TTrackAudio TrackAudio(const TCueSheet &sheet, int index) {
  const TTrackRange range = TrackRange(sheet.Items(index));
  return {TAudioSegment{sheet.AudioFileName, range.FirstFrame, range.FrameCount}};
}

std::uint64_t TrackFrameCount(const TTrackAudio &audio) {
  std::uint64_t frames = 0;
  for (const TAudioSegment &segment : audio) {
    frames += segment.FrameCount;
  }
  return frames;
}
