// What each cue sheet of a run came to; see runsummary.h.
#include "frontend/runsummary.h"

#include "cuesheet/cuetime.h"
#include "engine/notify.h"
#include "frontend/treereceiver.h"
#include "log/logtree.h"

#include <algorithm>

namespace {

// QSet keeps no order, so the values are sorted ascending to give the summary's track lists a
// stable order; a set cannot hold a number twice.
QList<int> Sorted(const QSet<int> &set) {
  QList<int> list = set.values();
  std::sort(list.begin(), list.end());
  return list;
}

} // namespace

// Tracks neither made, failed nor broken. A sheet whose conversion never reached the tracks
// (TrackCount -1) has none, and the result never drops below 0: TrackCount 10 with 6 made, 1
// failed and 1 broken gives 2.
int TCueSummary::NotDone() const {
  return TrackCount < 0
             ? 0
             : std::max<int>(0, TrackCount - Made.size() - Failed.size() - Broken.size());
}

// Needs a track count, so a sheet that stopped before its tracks is never broken off; one broken
// track with none failed is enough.
bool TCueSummary::BrokenOff() const {
  return State == FileStateConverted && TrackCount >= 0 && Failed.isEmpty() && !Broken.isEmpty();
}

// A converted sheet of 0 tracks succeeds with Made empty; a sheet with TrackCount -1 never does.
bool TCueSummary::Succeeded() const {
  return State == FileStateConverted && TrackCount >= 0 && Failed.isEmpty() &&
         Made.size() == TrackCount;
}

// A tree entry with no record keeps the defaults (TrackCount -1, empty lists), so it is neither
// succeeded nor broken off and has nothing not done.
QList<TCueSummary> SummariseRun(const TLogTree &tree, const TLogTreeReceiver &receiver) {
  QList<TCueSummary> cues;
  for (int i = 0; i < tree.Count(); ++i) {
    const TLogNode &file = *tree.Item(i);
    TCueSummary cue;
    cue.Entry = file.Text();
    cue.State = file.StateIndex();
    cue.Outcome = file.Outcome();
    if (const TLogTreeReceiver::TSheetRecord *record = receiver.Record(&file)) {
      const TSheetReport &report = record->Report;
      cue.OutputDir = report.OutputDir;
      cue.CrcVerdict = report.CrcVerdict;
      cue.CrcMismatch = report.CrcMismatch;
      cue.TrackMismatches = report.TracksDifferingFromRipLog;
      // The report's order is not relied on; the mismatches are sorted for showing.
      std::sort(cue.TrackMismatches.begin(), cue.TrackMismatches.end());
      cue.Errors = record->Errors;
      cue.Update = report.Update;
      cue.Kept = report.Kept;
      cue.Converted = report.Made;
      cue.Replaced = report.Replaced;
      cue.PassedBy = report.PassedBy;
      cue.TrackCount = record->TrackCount;
      cue.Made = Sorted(record->Succeeded);
      cue.Failed = Sorted(record->Failed);
      cue.Broken = Sorted(record->Broken);
      // A track kept by an update run counts as done, but no audio of it was converted.
      for (int n : cue.Made) {
        // n is 1-based into TrackFrames, so track 3 reads TrackFrames[2]; a number outside what
        // OpenProgress noted is skipped rather than read past the list.
        if (n >= 1 && n <= record->TrackFrames.size() && !report.KeptTracks.contains(n))
          cue.AudioSeconds += SamplesToSeconds(record->TrackFrames.at(n - 1), record->SampleRate);
      }
      // One failed track with encoder output in the log is enough to set the flag.
      for (int n : cue.Failed)
        cue.FailedWithEncoderOutput |= record->EncoderOutputTracks.contains(n);
    }
    cues.append(cue);
  }
  return cues;
}

TRunTotals RunTotals(const QList<TCueSummary> &cues) {
  TRunTotals totals;
  for (const TCueSummary &cue : cues) {
    ++totals.Cues;
    // A sheet that ended in an error or was missing is not succeeded, so it is counted here as
    // well as under NotConvertedCues.
    totals.FailedCues += !cue.Succeeded() && !cue.BrokenOff() && !cue.PassedBy ? 1 : 0;
    totals.MismatchCues += (cue.Outcome & SheetOutcomeCrcMismatch) != 0 ? 1 : 0;
    totals.BrokenCues += (cue.Outcome & SheetOutcomeBroken) != 0 ? 1 : 0;
    totals.NotConvertedCues += cue.State == FileStateError || cue.State == FileStateMissing ? 1 : 0;
    totals.Made += cue.Made.size();
    totals.Failed += cue.Failed.size();
    totals.Broken += cue.Broken.size();
    totals.NotDone += cue.NotDone();
    // Set if any one sheet ran in update mode.
    totals.Update |= cue.Update;
    totals.Kept += cue.Kept;
    totals.Converted += cue.Converted;
    totals.Replaced += cue.Replaced;
    totals.AudioSeconds += cue.AudioSeconds;
  }
  return totals;
}
