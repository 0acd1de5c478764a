// TMakeMP3: the batch thread. It converts the checked cue sheets one after the other: reads each
// one, names and makes its output directory, and hands the tracks to a CopyProcess thread that it
// waits for (or breaks). With more than one place for tracks in work, the next sheet is read and
// started as soon as every track of the sheet before has started and a place is free; the places
// and the order of the reports are the batch's, so the log reads as one sheet after the other.
// It frees itself when its body has ended; its finished signal is the front end's batch-end
// notification.
#pragma once

#include "engine/notify.h"
#include "engine/outputnames.h"
#include "engine/reportorder.h"
#include "engine/runsettings.h"
#include "engine/trackjob.h"
#include "engine/trackslots.h"
#include "engine/updatelock.h"
#include "platform/event.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>
#include <deque>
#include <memory>
#include <mutex>

class CopyProcess;
class TACCList;
class TCueSheet;
class TSimpleID3TagList;
class TWaveStreamManager;

// One cue sheet of a batch: its path relative to the input home and its log node.
struct TMakeMP3File {
  QString RelativePath;
  TLogHandle Node = nullptr;
};

class TMakeMP3 final : public QThread {
public:
  // The thread is made but not started; it deletes itself (deleteLater) once finished. A missing
  // manager raises _err_MakeNoWaveStreamManager. receiver gets every report and must outlive the
  // thread.
  TMakeMP3(TWaveStreamManager *waveStreamManager, TEngineNotify *receiver);
  ~TMakeMP3() override;

  // Called on the receiver's thread: the cue sheets in work stop after their current tracks'
  // encoders have finished (or have been ended, when they do not finish within a few seconds),
  // and no further cue sheet is visited. Calling it twice is harmless.
  void RequestBreak();
  // A break that ends the current track's encoder at once instead of waiting for it; the run
  // then ends as after a break, with nothing of that track under a final name.
  void RequestAbort();

  // Installed as every cue sheet's OnMessage.
  void HandleCueMessage(TCueSheet &sender, int trackNo, int kind, const QString &name,
                        const QString &value);

  QList<TMakeMP3File> Files;
  QString InputHomeDir;
  QString OutputHomeDir;

  // Faults the tests make happen in track jobs (empty in a real run).
  TTrackJobFaults Faults;

  // The tracks in work now, over every sheet, and the most there were at once.
  int TracksInWork() const { return slots_.InWork(); }
  int PeakTracksInWork() const { return slots_.Peak(); }

protected:
  void run() override;

private:
  // A cue sheet whose conversion thread runs; its end line and state wait until it has ended.
  struct TSheetRun {
    // Update mode: the output folder's lock, let go only after everything below has ended.
    std::shared_ptr<void> UpdateLock;
    QString OutDir;
    // This run made OutDir: removed at the sheet's end if still empty and no other sheet in work
    // writes into it.
    bool MadeDir = false;
    TLogHandle Node = nullptr;
    QDateTime StartTime;
    std::unique_ptr<TCueSheet> Sheet;
    std::unique_ptr<CopyProcess> Copy;
    int EndLane = 0;
    QString ReportedOutputDir; // TSheetReport::OutputDir
  };

  void Execute();
  // Reads the cue sheet, makes its output directory and starts its conversion thread; throws
  // what went wrong before the thread started.
  void ConvertCueSheet(const QString &cuePath, const QString &outputHome,
                       const QString &relativeDir);
  // Returns once the next cue sheet may start: every sheet in work has ended, or (with more than
  // one place) the last one has started all its tracks and a place is free, or a break came.
  void WaitForNextSheet();
  // Waits for every sheet in work and ends each in order.
  void WaitForAllSheets();
  // Reads file's sheet and starts its run (or ends it, when it cannot be converted); again: it
  // was passed by once and is taken up again. False when a break came first.
  bool ConvertEntry(const TMakeMP3File &file, const QString &inputHome, const QString &outputHome,
                    bool again);
  // Ends the first sheet in work, whose thread has ended: its end line, its state, freed.
  void EndFirstSheet();
  void BreakSheets();
  void BuildID3TagList();
  void BuildACCList();
  // On the lane of the sheet being read: a line under a track's node in a category, or a line
  // directly under the sheet's information node.
  void AddLog(int trackNo, int category, const QString &text,
              TLogLineKind kind = TLogLineKind::Info);
  void LogSheet(const QString &text, TLogLineKind kind = TLogLineKind::Info) {
    AddLog(0, 0, text, kind);
  }
  void SetFileState(int state);
  // The report of the sheet being read, when it ends before its tracks.
  void SendSheetReport();
  void AddLogOn(int lane, TLogHandle node, int trackNo, int category, const QString &text,
                TLogLineKind kind = TLogLineKind::Info);
  void SetFileStateOn(int lane, TLogHandle node, int state);

  TEvent BreakEvent{TEvent::ManualReset};
  std::mutex copyLock_; // around running_'s threads and aborted_
  std::deque<TSheetRun> running_;
  bool aborted_ = false;
  TWaveStreamManager *WaveStreamManager;
  TEngineNotify *Receiver;
  TLogHandle CurrentFileNode = nullptr;
  int currentLane_ = 0;        // the lane of the sheet being read
  TSheetReport currentReport_; // what is known of the sheet being read
  bool lastPassedBy_ = false;  // the last sheet read was passed by: another run held its folder
  bool takingUpAgain_ = false; // the sheet being read was passed by once already
  std::unique_ptr<TSimpleID3TagList> ID3TagList;
  std::unique_ptr<TACCList> ACCList;
  QDateTime StartTime;
  TReportOrder order_;
  TTrackSlots slots_;
  // What the batch read of the settings when it started; every sheet and track reads this.
  TRunSettings settings_;
  // Every output name of the batch.
  TOutputNames names_;
  // The output folders the batch's update runs work in.
  TUpdateLocks updateLocks_;
};
