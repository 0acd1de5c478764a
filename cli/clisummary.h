// The summary quarrow-cli prints after the log of a run: per cue sheet its output directory,
// the tracks made, failed (with their numbers) and not reached, in update mode the tracks kept,
// made anew and replaced, and the CRC verdict; then the totals, the wall time and the realtime factor (seconds of audio made per second of wall
// time). It is read from the run's log tree and the track results the receiver kept.
#pragma once

#include "cli/cliverbosity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

class TCliReceiver;

struct TCueSummary {
  QString Entry;       // the cue sheet's path relative to the input home
  int State = 0;       // its node's state image at the end of the run
  QString OutputDir;   // the directory its MP3 files went to; empty when none was reached
  int TrackCount = -1; // -1 when the conversion did not reach the tracks
  QList<int> Made;     // track numbers, ascending
  QList<int> Failed;
  QList<int> Broken;                    // ended by a break: neither made nor failed
  QString CrcVerdict;                   // empty when the CRC was not checked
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

  int NotDone() const;
  bool Succeeded() const;
  // Not all made, and only because of a break: no track failed and the sheet had no error.
  bool BrokenOff() const;
};

// One entry per cue sheet of the receiver's tree, in list order.
QList<TCueSummary> SummariseRun(const TCliReceiver &receiver);

// The summary's lines, failures in colour when colour is set.
QString RunSummaryText(const QList<TCueSummary> &cues, double wallSeconds, bool colour,
                       TCliVerbosity verbosity);

// Prints the summary of the receiver's run after its log, in colour when out is a terminal that
// takes it.
void PrintRunSummary(const TCliReceiver &receiver, double wallSeconds, std::FILE *out);

// Seconds with one decimal, for the summaries.
QString SecondsText(double seconds);
