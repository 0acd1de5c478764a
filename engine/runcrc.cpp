// The run's CRC from its per-track parts, and its comparison with the rip log.
#include "engine/runcrc.h"

#include "messages/format.h"
#include "messages/str.h"

TRunCrc::TRunCrc(int mode, int trackCount)
    : mode_(mode), parts_(static_cast<std::size_t>(trackCount > 0 ? trackCount : 0)) {
  // Every part uses the run's mode, so joined parts match one CRC taken over the whole image.
  for (TCrc32EAC &part : parts_)
    part.Mode = mode;
}

std::uint32_t TRunCrc::GetValue() const {
  // Starting from 0 means a run with no tracks yields 0.
  std::uint32_t value = 0; // the CRC of nothing
  for (const TCrc32EAC &part : parts_)
    value = CombineCrc32(value, part.GetValue(), part.Length);
  return value;
}

TImageCrcCheck CheckImageCrc(std::uint32_t value, const QString &modeText,
                             const std::optional<TRipLogTracks> &log, bool tracksChecked,
                             bool sayWhyNone) {
  TImageCrcCheck check;
  const auto line = [&](const QString &verdict) {
    check.Lines.append(str::Format(str::_log_sds_CueFileInfoCRC_Check, {verdict, value, modeText}));
    check.Verdict = verdict;
  };
  // The line naming the chosen log comes first, for a fitting choice or, when asked, to say why
  // none was usable.
  if (log && (log->Choice == TRipLogChoice::Fitting || (!log->Usable() && sayWhyNone)))
    check.Lines.append(RipLogChoiceText(*log));
  if (!log || !log->Usable()) {
    line(str::_log_CueFileInfoCRC_CheckUK);
  } else if (log->RangeCrc) {
    // The mismatch line replaces the usual check line, and Verdict is set to NG.
    if (*log->RangeCrc == value) {
      line(str::_log_CueFileInfoCRC_CheckOK);
    } else {
      // Both values, so the user can compare them with the rip log without opening it.
      check.Lines.append(
          str::Format(str::_log_sXXs_CueFileInfoCRC_Mismatch,
                      {str::_log_CueFileInfoCRC_CheckNG, value, *log->RangeCrc, modeText}));
      check.Verdict = str::_log_CueFileInfoCRC_CheckNG;
      check.Mismatch = true;
    }
  } else if (log->HasTrackCopyCrc()) {
    line(tracksChecked ? str::_log_CueFileInfoCRC_CheckPerTrack
                       : str::_log_CueFileInfoCRC_CheckPerTrackUnchecked);
  } else {
    // A usable log with neither a range CRC nor track Copy CRCs leaves the verdict unknown.
    line(str::_log_CueFileInfoCRC_CheckUK);
  }
  return check;
}
