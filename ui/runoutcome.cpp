// Outcomes of cue sheets and the summary of a run.
#include "ui/runoutcome.h"

#include "engine/notify.h"
#include "frontend/runsummary.h"
#include "log/logtree.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QStringList>

namespace {

struct TTrackCounts {
  int Made = 0, Failed = 0, Broken = 0;
};

// Only children with a positive Data() are counted; each is tallied by its state image, and any
// other image counts toward none of the three.
TTrackCounts CountTracks(const TLogNode &entry) {
  TTrackCounts counts;
  for (int i = 0; i < entry.Count(); ++i) {
    const TLogNode &track = *entry.Item(i);
    if (track.Data() <= 0)
      continue;
    if (track.StateIndex() == LogImageTrackSucceeded)
      ++counts.Made;
    else if (track.StateIndex() == LogImageTrackFailed)
      ++counts.Failed;
    else if (track.StateIndex() == LogImageTrackBroken)
      ++counts.Broken;
  }
  return counts;
}

} // namespace

int ConvertedSheetOutcome(const TLogNode &entry, int trackCount, bool breakRequested) {
  // Starts from the flags already on the entry and only adds to them.
  int outcome = entry.Outcome();
  const TTrackCounts counts = CountTracks(entry);
  if (counts.Failed > 0)
    outcome |= SheetOutcomeTracksFailed;
  if (counts.Broken > 0)
    outcome |= SheetOutcomeBroken;
  // Example: trackCount 10 with 7 made, 1 failed and 0 broken gives 8 < 10, so unfinished;
  // trackCount -1 is always unfinished.
  const bool unfinished =
      trackCount < 0 || counts.Made + counts.Failed + counts.Broken < trackCount;
  if (unfinished)
    outcome |= breakRequested ? SheetOutcomeBroken : SheetOutcomeTracksFailed;
  return outcome;
}

int GravestOutcome(int outcome) {
  // The first flag found in this order wins, e.g. failed tracks plus a mismatch give
  // SheetOutcomeTracksFailed.
  for (int flag : {SheetOutcomeBroken, SheetOutcomeTracksFailed, SheetOutcomeCrcMismatch})
    if (outcome & flag)
      return flag;
  return SheetOutcomeGood;
}

QString RunSummaryText(const TRunTotals &run) {
  QStringList parts{str::Format(str::_fmt_d_CliMade, {run.Made}),
                    str::Format(str::_fmt_d_CliFailed, {run.Failed})};
  // Tracks a break ended are neither made nor failed.
  if (run.Broken > 0)
    parts << str::Format(str::_fmt_d_RunBrokenTracks, {run.Broken});
  // The mismatched sheets always appear, even at 0, unlike the parts that follow.
  parts << str::Format(str::_fmt_d_RunCrcMismatch, {run.MismatchCues});
  if (run.BrokenCues > 0)
    parts << str::Format(str::_fmt_d_RunBrokenSheets, {run.BrokenCues});
  if (run.NotConvertedCues > 0)
    parts << str::Format(str::_fmt_d_RunSheetsNotConverted, {run.NotConvertedCues});
  // Joined with " / ", e.g. three parts give "a / b / c".
  return parts.join(QStringLiteral(" / "));
}
