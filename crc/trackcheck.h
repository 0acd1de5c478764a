// The comparison of one track's computed checksums with the values its rip log lists: the log
// lines that say what was compared, and whether anything differed.
#pragma once

#include "crc/riplogtracks.h"

#include <QStringList>
#include <cstdint>

// The checksums computed for a track.
struct TTrackChecksumValues {
  std::uint32_t CopyCrc = 0;
  std::uint32_t ArV1 = 0;
  std::uint32_t ArV2 = 0;
};

struct TTrackCheck {
  // "AccurateRip : ..." when the log lists an AccurateRip checksum, then "Copy CRC : ..." when it
  // lists a Copy CRC; empty when it lists nothing for the track.
  QStringList Lines;
  bool Mismatch = false;
};

// AccurateRip agrees when every version the log lists agrees; the line names v2 when the log
// lists it (the newer, stronger checksum), else v1, with that version's confidence when the log
// gives one. On a mismatch it shows the differing version's two values, v2's first.
TTrackCheck CheckTrack(const TRipLogTrack &logged, const TTrackChecksumValues &computed);

// What a track will be checked against, for the dry run: "Copy CRC [..], AccurateRip v1 [..],
// AccurateRip v2 [..]" with what the log lists; empty when nothing.
QString TrackCheckPlanText(const TRipLogTrack &logged);
