// TCliRun: one run of quarrow-cli. Chooses and loads the settings store, applies the overrides of
// this run (never saved), lists the cue sheets as the main window's /D and /F do, makes the same
// start checks as the main window's start command, runs the batch thread and ends with the exit
// code: 0 all converted, 1 something failed, 2 a usage or set-up error.
#pragma once

#include "cli/clioptions.h"
#include "frontend/batchrun.h"

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

class TCliReceiver;
class TWaveStreamManager;

enum TCliExitCode : int { CliExitOK = 0, CliExitFailed = 1, CliExitSetup = 2 };

class TCliRun {
public:
  TCliRun(const TCliOptions &options, TCliReceiver &receiver, TWaveStreamManager &manager);

  // Everything up to the start of the batch; false (with the message printed) on a set-up error.
  bool Prepare();
  // Only the settings and the listing (this run's share of it), for --list.
  bool PrepareListing();
  // Starts the batch thread. When it has ended, RunFinished runs on context's thread and done
  // gets the exit code; the event loop must run until then.
  void Start(QObject *context, const std::function<void(int exitCode)> &done);
  // Asks the running batch to stop (Ctrl-C); a second call ends the encoder in work at once.
  // Harmless when none runs.
  void RequestBreak();
  // Ends the running batch at once (SIGTERM, SIGHUP, SIGQUIT, named by signalName): a break and
  // an abort together. Harmless when none runs.
  void RequestEnd(const QString &signalName);
  // The batch-end handler: the shared batch-end handling, then the exit code.
  int RunFinished();

  // What Prepare worked out: the input and output homes and the listed cue sheets.
  const QString &InputHome() const { return inputHome_; }
  const QString &OutputHome() const { return outputHome_; }
  const QStringList &Entries() const { return entries_; }

private:
  bool LoadSettings();
  bool ListCueSheets();
  bool CheckStart();

  TCliOptions options_;
  TCliReceiver &receiver_;
  TWaveStreamManager &manager_;
  QString inputHome_;
  QString outputHome_;
  QStringList entries_;
  TBatchRun batch_;
  bool breakRequested_ = false;
};
