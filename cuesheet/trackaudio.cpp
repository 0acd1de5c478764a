// Where each track's audio lies in the sheet's audio files.
#include "cuesheet/trackaudio.h"

#include "cuesheet/cuesheet.h"

TTrackRange TrackRange(const TCueTrack &track) {
  TTrackRange range;
  range.FrameCount = track.LastSample - track.Index01 + 1;
  if (track.Position == 1) {
    range.FrameCount += track.Index01;
  } else {
    range.FirstFrame = track.Index01;
  }
  return range;
}

TTrackAudio TrackAudio(const TCueSheet &sheet, int index) {
  const TCueTrack &track = sheet.Items(index);
  const auto fileOf = [&sheet](const TCueTrack &t) {
    return sheet.AudioFiles.empty()
               ? sheet.AudioFileName
               : sheet.AudioFiles.at(static_cast<std::size_t>(t.FileIndex)).FileName;
  };
  // The first track carries the audio before its INDEX 01, or only reads it for the CRC.
  TTrackAudio audio;
  const bool carriesLead = index == 0 && !sheet.HiddenTrackLeftOut;
  if (index == 0 && sheet.HiddenTrackLeftOut && track.Index01 > 0)
    audio.push_back(TAudioSegment{fileOf(track), 0, track.Index01, true});
  const std::uint32_t first = carriesLead ? 0 : track.Index01;
  audio.push_back(TAudioSegment{fileOf(track), first, track.LastSample - first + 1});
  if (index + 1 < sheet.Count()) {
    // The audio before the next track's INDEX 01 at the start of its own file is this track's
    // gap, as it would be in one image.
    const TCueTrack &next = sheet.Items(index + 1);
    if (next.FileIndex != track.FileIndex && next.Index01 > 0) {
      audio.push_back(TAudioSegment{fileOf(next), 0, next.Index01});
    }
  }
  return audio;
}

std::uint64_t TrackFrameCount(const TTrackAudio &audio) {
  std::uint64_t frames = 0;
  for (const TAudioSegment &segment : audio) {
    if (!segment.CrcOnly) {
      frames += segment.FrameCount;
    }
  }
  return frames;
}
