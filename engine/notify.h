// TEngineNotify: the receiving side of the engine's reports, implemented by each front end (the
// main window, the command-line program) on its user-interface thread; and SendNotify, the one
// way an engine thread reaches it.
#pragma once

#include "engine/sheetreport.h"
#include "messages/loglinekind.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

class TCueSheet;

// The log node of a cue sheet, and of a line that AddLog made: opaque to the engine, handed back
// in later reports.
using TLogHandle = void *;

// State codes sent for a cue sheet's node and a track's node.
enum TEngineFileState : int {
  FileStateConverting = 7,
  FileStateConverted = 8,
  FileStateError = 9,
  FileStateMissing = 10,
};
enum TEngineTrackState : int {
  TrackStateSucceeded = 4,
  TrackStateFailed = 5,
  TrackStateBroken = 14, // a break or an abort ended it: neither made nor failed
};
// What a converted cue sheet came to beyond its state, one flag per finding, so a sheet may
// carry several; the front end shows the gravest. Bit 2 is kept for tracks whose verification
// fails, which count as a mismatch of the audio like the CRC does.
enum TSheetOutcome : int {
  SheetOutcomeGood = 0,
  SheetOutcomeCrcMismatch = 1,  // the image's CRC differs from the rip log's
  SheetOutcomeTracksFailed = 4, // at least one track was not made
  SheetOutcomeBroken = 8,       // a break stopped the sheet before all its tracks were done
};

// Every member runs on the thread that owns the object, called by SendNotify while the engine
// thread that sent it waits. Implementations must not wait for engine threads.
class TEngineNotify : public QObject {
public:
  ~TEngineNotify() override = default;

  // One line under (fileNode, trackNo, category), of the kind given; the new line's node, or
  // null when the track number is negative or the category unknown (nothing is added).
  virtual TLogHandle AddLog(TLogHandle fileNode, int trackNo, int category, const QString &text,
                            TLogLineKind kind) = 0;
  // A child line under a line that AddLog returned, text as it is.
  virtual TLogHandle AddLogDetail(TLogHandle line, const QString &text) = 0;
  virtual void SetFileState(TLogHandle fileNode, int state) = 0;
  virtual void SetTrackResult(TLogHandle fileNode, int trackNo, TEngineTrackState state) = 0;
  // The track node becomes "トラック %02d : <fileName>".
  virtual void SetTrackCaption(TLogHandle fileNode, int trackNo, const QString &fileName) = 0;
  // A finding about the audio of a cue sheet in work (TSheetOutcome flags), sent before the
  // sheet's end state. Receivers that do not show it need not implement it.
  virtual void AddSheetOutcome(TLogHandle fileNode, int outcome) {
    (void)fileNode;
    (void)outcome;
  }
  // What a cue sheet that was read came to, once, before its end state. Receivers that sum
  // nothing up need not implement it.
  virtual void SetSheetReport(TLogHandle fileNode, const TSheetReport &report) {
    (void)fileNode;
    (void)report;
  }

  // The progress window: opened for a cue sheet (read-only while the window is open); a track
  // enters work with the length of its bar, its frames done are added (to its bar and the whole
  // sheet's), it leaves work; closed. Several tracks may be in work at once.
  virtual void OpenProgress(const TCueSheet &sheet) = 0;
  virtual void ShowTrackProgress(int trackIndex, std::uint32_t trackFrames) = 0;
  virtual void AdvanceProgress(int trackIndex, int frames) = 0;
  virtual void EndTrackProgress(int trackIndex) = 0;
  virtual void CloseProgress() = 0;

  // An error that ended the batch thread before or between cue sheets (the standard error
  // message box of the front end).
  virtual void ShowEngineError(const QString &message) = 0;

  // Held by an engine thread around each call it has pending on this object, so that at most one
  // engine thread at a time waits on the user-interface thread. The receiving thread never takes
  // it.
  std::mutex NotifyLock;

private:
  friend void SendNotify(TEngineNotify *receiver, const std::function<void()> &call);
  // Runs the call SendNotify left in pendingCall_, on this object's thread.
  void RunPendingCall();
  // The call hands over through a lock of the standard library rather than a closure in Qt's
  // event queue, so that the thread sanitizer sees both directions of the hand-over.
  std::mutex pendingLock_;
  std::condition_variable callDone_; // pendingCall_ has been run and emptied
  const std::function<void()> *pendingCall_ = nullptr;
  std::exception_ptr pendingError_; // what the call threw, thrown again on the sending thread
};

// Runs call on the receiver's thread and returns when it has run, holding the receiver's
// notification lock meanwhile. Reports of one thread arrive in the order sent. Must not be
// called on the receiver's own thread, and the receiver's thread must go on handling events
// until the engine's threads have ended (every front end waits for them in its event loop). An
// exception the call throws is thrown again here, on the sending thread.
void SendNotify(TEngineNotify *receiver, const std::function<void()> &call);
