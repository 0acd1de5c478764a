// TBatchRun: one front end's hold on the batch thread. It makes the start command's checks,
// starts the batch over the checked entries of the log tree, breaks it, and does the batch-end
// handling that both front ends share (end time, automatic saving of the log, the CRC table).
#pragma once

#include "engine/mkmp3.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <mutex>

class QObject;
class TEngineNotify;
class TLogTree;
class TWaveStreamManager;

class TBatchRun {
public:
  TBatchRun(TWaveStreamManager &manager, TEngineNotify &receiver);
  TBatchRun(const TBatchRun &) = delete;
  TBatchRun &operator=(const TBatchRun &) = delete;

  // The encoder check of the start command: raises TError with _err_NoLamePath when LamePath is
  // empty and with _msg_s_CliLameNotFound when it is not an executable file (every track would
  // be skipped without a line otherwise).
  static void CheckLamePath();

  // Starts the batch thread over files, in order. Binds every plug-in and builds the CRC table
  // first; raises TError (nothing started) when that fails. The tree becomes a log when files
  // is not empty and takes the LogAutoExpand setting. finished runs on context's thread once the
  // batch thread has ended; it should call Finish.
  void Start(TLogTree &tree, const QString &inputHome, const QString &outputHome,
             const QList<TMakeMP3File> &files, QObject *context,
             const std::function<void()> &finished);

  // Whether a batch thread is running (under the run lock).
  bool Running();
  // Asks the running batch to stop; false when none runs. Calling it twice is harmless.
  bool RequestBreak();
  // A break that ends the current encoder at once (the second request of an impatient user);
  // false when none runs.
  bool RequestAbort();

  // The batch-end handling: forgets the batch, records the end time in tree, saves the log when
  // LogAutoSave is set (a failure goes to saveError) and releases the CRC table. Returns the
  // saved file's path, or an empty text when nothing was saved.
  QString Finish(TLogTree &tree, const std::function<void(const QString &message)> &saveError);

private:
  TWaveStreamManager &manager_;
  TEngineNotify &receiver_;
  std::mutex runLock_; // around batch_: the start, the break and the end never overlap
  // The batch deletes itself once finished; the guard turns null then (its destructor has waited
  // for the thread).
  QPointer<TMakeMP3> batch_;
  bool running_ = false; // from Start to Finish
};
