// TRunCrc: the audio CRC of one conversion run, kept as one part per track. Each part takes only
// its own track's frames, whenever they are read; the parts joined in track order are the CRC of
// the whole image, so the value does not depend on what happened to any one track.
// CheckImageCrc: that CRC against the rip log.
#pragma once

#include "crc/crc32.h"
#include "crc/riplogtracks.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TRunCrc {
public:
  // trackCount parts, each reset, in mode (TCrc32EAC::ModeNormal, ...).
  TRunCrc(int mode, int trackCount);

  int Mode() const { return mode_; }
  // The part of the track at trackIndex (0-based).
  TCrc32EAC &Part(int trackIndex) { return parts_.at(static_cast<std::size_t>(trackIndex)); }
  // The parts joined in track order.
  std::uint32_t GetValue() const;

private:
  int mode_;
  std::vector<TCrc32EAC> parts_;
};

// The comparison of the image's CRC with the sheet's rip log: the lines for the sheet's
// information node and whether the audio differs from the log.
struct TImageCrcCheck {
  QStringList Lines;
  QString Verdict; // the verdict as the line words it
  bool Mismatch = false;
};

// value is the run's CRC, modeText the mode's name for the line, log the sheet's rip log (none
// when there is none). A range rip's log gives the image's CRC, which is compared; a track rip's
// log gives only the tracks' Copy CRCs, which the per-track check compares (tracksChecked: it
// runs for the sheet), so the image's line says that and nothing differs. Of a file of several
// discs' logs the line that says which was taken comes first, and the one that says why none
// was when sayWhyNone (the per-track check has not said it already).
TImageCrcCheck CheckImageCrc(std::uint32_t value, const QString &modeText,
                             const std::optional<TRipLogTracks> &log, bool tracksChecked,
                             bool sayWhyNone);
