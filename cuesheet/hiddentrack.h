// The audio before the first track's INDEX 01 (a hidden first track, "HTOA"): every sheet reads
// it as the start of track 1; the settings may instead make it a track of its own, numbered 00,
// or leave it out of track 1. Audio of nothing but digital silence is a gap, never a track: it
// stays with track 1 whatever the settings say.
#pragma once

#include <cstdint>

class TCueSheet;
class TSettings;

enum THiddenTrackOne : int {
  htoJoin = 0,     // the start of track 1 (as read)
  htoOwnTrack = 1, // a track of its own before track 1, numbered 00
  htoLeaveOut = 2, // in no track; its frames still count in the image's CRC
};

// The HiddenTrackOne setting, read under the store's lock (join for a value out of range).
THiddenTrackOne HiddenTrackOneSetting(TSettings &settings);

// Whether the first frames of the first track's audio file are all digital silence (a sample
// value of 0; 128 for 8-bit audio). False when they cannot be read.
bool LeadingAudioIsSilent(const TCueSheet &sheet, std::uint32_t frames);
