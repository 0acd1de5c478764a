// --dry-run: everything a run works out, and nothing that it does. Reads every listed cue sheet,
// names the output directories and the MP3 files, builds each track's encoder command line and
// ID3 tag, and prints the log lines the run would write (without its start and end times) with
// the command lines and tag frames; in update mode which tracks it would keep and why, and why it
// would make the others. Nothing is written, no directory is made and no encoder is
// started; the audio file is only opened to see that a plug-in reads it, and read in update mode
// where a track's PCM must decide.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TCliReceiver;
class TCliRun;
class TWaveStreamManager;

struct TDryRunCue {
  QString Entry;
  QString OutputDir; // empty when the run would not get that far
  QStringList Files; // the MP3 files the run would make, full paths in track order
  QStringList Kept;  // update mode: the MP3 files the run would keep as they are
  bool Update = false;
  double AudioSeconds = 0;
  bool Failed = false;  // the run would fail on this cue sheet or one of its tracks
  bool Claimed = false; // update mode: another run holds its output folder now
};

class TCliDryRun {
public:
  TCliDryRun(TCliReceiver &receiver, TWaveStreamManager &manager, const QString &inputHome,
             const QString &outputHome, const QStringList &entries);

  // Works through every entry; 0 when the run would convert everything, 1 otherwise.
  int Execute();
  const QList<TDryRunCue> &Cues() const { return cues_; }

private:
  void PlanCueSheet(const QString &entry, TDryRunCue &cue);

  TCliReceiver &receiver_;
  TWaveStreamManager &manager_;
  QString inputHome_;
  QString outputHome_;
  QStringList entries_;
  QList<TDryRunCue> cues_;
  QStringList plannedDirs_;  // the directories the run would have made by then
  QStringList plannedFiles_; // and the files
};

// Prints that a dry run follows, runs it over what run prepared, prints its summary; the exit
// code.
int ExecuteDryRun(const TCliRun &run, TCliReceiver &receiver, TWaveStreamManager &manager);

// The dry run's summary: per cue sheet its output directory and the files it would make; the
// totals, and in update mode how many sheets are up to date, in another run's work and still to
// do. Failures in colour when colour is set.
QString DryRunSummaryText(const QList<TDryRunCue> &cues, bool colour);
