// What each cue sheet of a run came to, as the summaries of both front ends count it: read from
// the log tree's entries and the receiver's records (data the engine sent, never the log's
// words).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TLogTree;
class TLogTreeReceiver;

struct TCueSummary {
  QString Entry;       // the cue sheet's path relative to the input home
  int State = 0;       // its node's state image at the end of the run
  int Outcome = 0;     // its entry's outcome flags (TSheetOutcome) at the end of the run
  QString OutputDir;   // the directory its MP3 files went to; empty when none was reached
  int TrackCount = -1; // -1 when the conversion did not reach the tracks
  QList<int> Made;     // track numbers, ascending
  QList<int> Failed;
  QList<int> Broken;                    // ended by a break: neither made nor failed
  QString CrcVerdict;                   // empty when the CRC was not checked
  bool CrcMismatch = false;             // the verdict is a mismatch
  QList<int> TrackMismatches;           // tracks whose check against the rip log differed
  double AudioSeconds = 0;              // of the tracks made
  QStringList Errors;                   // the error lines under the cue sheet's information node
  bool FailedWithEncoderOutput = false; // a failed track whose encoder wrote to its error output
  // Update mode: the sheet's counts line was written; the tracks kept, made anew and made over a
  // file that stood under their names.
  bool Update = false;
  int Kept = 0;
  int Converted = 0;
  int Replaced = 0;
  // Update mode: another run held the sheet, which this run left to it (neither made nor failed).
  bool PassedBy = false;

  int NotDone() const;
  bool Succeeded() const;
  // Not all made, and only because of a break: no track failed and the sheet had no error.
  bool BrokenOff() const;
};

// One entry per cue sheet of the tree, in list order.
QList<TCueSummary> SummariseRun(const TLogTree &tree, const TLogTreeReceiver &receiver);

// The run's totals, which both front ends' summaries show in their own words.
struct TRunTotals {
  int Cues = 0;
  int FailedCues = 0; // neither made whole nor only broken off
  int MismatchCues = 0;
  int BrokenCues = 0;       // whose outcome is broken off
  int NotConvertedCues = 0; // ended with an error, or missing
  int Made = 0;
  int Failed = 0;
  int Broken = 0;
  int NotDone = 0;
  bool Update = false; // a sheet ran in update mode: the three counts below hold
  int Kept = 0;
  int Converted = 0;
  int Replaced = 0;
  double AudioSeconds = 0;
};
TRunTotals RunTotals(const QList<TCueSummary> &cues);
