// CopyProcess: the conversion thread of one cue sheet. It keeps the sheet's flow: the run's
// opening lines, one track job per track (engine/trackjob) started in order as places become
// free, the final files a job defers, and after the last track the audio CRC against the
// ripper's log. Up to ParallelTracks tracks are in work at once, each job on a thread of its own;
// their reports reach the receiver in the order of a run of one track at a time. In a batch the
// places, the names and the report order are the batch's, shared with the sheets before and
// after this one.
#pragma once

#include "cover/coverfind.h"
#include "engine/canceltoken.h"
#include "engine/notify.h"
#include "engine/trackjob.h"
#include "engine/runtempdir.h"
#include "platform/event.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TACCList;
class TCueSheet;
class TCueTrack;
class TID3Tag;
class TOutputNames;
class TReportOrder;
class TPcmDigestSink;
class TRunCrc;
class TSheetGain;
class TSheetUpdate;
class TSimpleID3TagList;
class TTrackSlots;
class TTrackVerify;
class TWaveStreamManager;
struct TRunSettings;
struct TUpdatePlan;

class CopyProcess final : public QThread, private TTrackReports {
public:
  // Starts running at once. cueSheet, the settings, the lists, the manager and names are not
  // owned and must outlive the thread; accList and id3TagList may be null, faults too. receiver
  // gets every report. order, trackSlots and names (not owned) are the batch's: the run takes
  // its lanes from order at construction, after every lane taken so far, and must live until
  // order has delivered them.
  CopyProcess(TCueSheet *cueSheet, const TRunSettings &settings, const TACCList *accList,
              const TSimpleID3TagList *id3TagList, TLogHandle fileNode,
              TWaveStreamManager *waveStreamManager, const QString &targetDir,
              TEngineNotify *receiver, TReportOrder *order, TTrackSlots *trackSlots,
              TOutputNames *names, const TTrackJobFaults *faults = nullptr);
  // Waits for the thread.
  ~CopyProcess() override;

  // Every track in work stops (its encoder ends by itself once its input is closed, or is ended
  // after a few seconds) and no further track starts.
  void RequestBreak();
  // A break that does not wait for the encoders: they are ended at once. Nothing of a track in
  // work reaches a final name either way.
  void RequestAbort();
  // What the sheet came to; complete once the thread has ended (OutputDir is left empty).
  TSheetReport Report() const {
    std::lock_guard<std::mutex> lock(reportLock_);
    return report_;
  }

  // Signalled as the body's very last act, so that the batch thread can wait for the end of this
  // thread together with its own break.
  TEvent EndedEvent{TEvent::ManualReset};
  // Signalled once no further track of this run will start (every track has started, a break
  // came, or the run failed), so that the batch may go on with the next sheet.
  TEvent TracksStartedEvent{TEvent::ManualReset};

protected:
  void run() override;

private:
  void Execute();
  // Starts the tracks in order, each once a place is free; returns when every track started has
  // ended. Tracks not started (after a break) have their reports closed.
  void RunTracks();
  // Starts job on a thread of its own; a thread that cannot start fails the job at once.
  void StartJob(std::shared_ptr<TTrackJob> job) noexcept;
  // A track whose job could not be made after it took its place: the place goes back, the track
  // fails with message and its lane closes.
  void FailUnstartedTrack(int index, const QString &message) noexcept;
  // The end of a job on its thread: its lane closed unless its final file waits, its place free.
  void EndJob(TTrackJob &job);
  // Finds and logs the sheet's cover picture (and copies it when asked) and makes its ReplayGain
  // state, before the first track.
  void PrepareSheetExtras();
  // Once every job has ended, before the final files that waited are made: the album's loudness
  // from the tracks made (or why it is left out), logged on the sheet's node.
  void EndAlbumGain();
  void CheckCRC();
  // Tracks that differ from the rip log make the sheet's outcome a mismatch, like its CRC would.
  // Called once after the last track.
  void SendTrackMismatchOutcome();
  // Update mode: hooks the decision per track, the digest of the PCM and the record into the jobs.
  void SetUpUpdate();
  // Update mode: whether the file under mp3Path stays for the track at index (said in the log);
  // else the plan to make it is kept for the record.
  bool KeepFile(int index, const QString &mp3Path);
  // The frames the sheet adds to a track's tag when its final file is made from the encoder's
  // output at encodedPath: loudness, cover, and in update mode the record.
  void AddTrackFrames(int index, TID3Tag &tag, const QString &encodedPath);
  // Album values in update mode: the loudness of a kept track, read from its audio; false when
  // the audio cannot be read to the end.
  bool MeasureKeptTrack(int index);
  // Update mode: counts what the jobs did and logs the counts line.
  // With WriteMP3CueSheet, after the tracks: the cue sheet for the MP3 files, when every track
  // stands under its name.
  void WriteTrackCueSheet();
  void LogUpdateCounts();

  // TTrackReports. The log and the track states go through the report order (the track's lane,
  // or the run's for track 0). The progress window opens and closes in that order too; a
  // track's progress goes out at once while the window is open, and is held until it opens
  // while an earlier sheet's window is still open.
  void Log(int trackNo, int category, const QString &text, TLogLineKind kind) override;
  void SetTrackResult(int trackNo, TEngineTrackState state) override;
  void SetTrackCaption(int trackNo, const QString &fileName) override;
  void LogEncoderErrors(int trackNo, const QByteArray &stdErrText) override;
  void LogID3Tag(int trackNo, const TID3Tag &tag) override;
  void ShowTrackProgress(int trackIndex) override;
  void AdvanceProgress(int trackIndex, int frames) override;
  void EndTrackProgress(int trackIndex) override;
  void OpenProgress();
  void CloseProgress();
  // Keeps a progress report while the window is not open yet; false once it is.
  bool HoldProgress(int kind, int trackIndex, std::int64_t value);

  QString TargetDir;
  TCancelToken Cancel;
  TCueSheet *CueSheet;
  const TRunSettings &settings_;
  TLogHandle FileNode;
  TWaveStreamManager *WaveStreamManager;
  const TSimpleID3TagList *ID3TagList;
  const TACCList *ACCList;
  std::unique_ptr<TRunCrc> Crc;
  std::unique_ptr<TTrackVerify> Verify; // the check of each track against the rip log
  // Update mode only: the sheet's decisions and counts; per track the plan of a track to be made
  // (written and read on the track's thread, read after it ended) and its digest sink (owned by
  // its job, which lives until the run ends).
  std::unique_ptr<TSheetUpdate> update_;
  std::vector<std::unique_ptr<TUpdatePlan>> updatePlans_;
  std::vector<TPcmDigestSink *> digests_;
  TEngineNotify *Receiver;
  bool progressOpen_ = false;
  // Progress reports made before the window opened: kind, track index, frames.
  struct THeldProgress {
    int Kind;
    int TrackIndex;
    std::int64_t Value;
  };
  std::mutex progressLock_; // around progressShown_ and progressHeld_
  bool progressShown_ = false;
  std::vector<THeldProgress> progressHeld_;
  // The reports in run order: lane base_ the run's lines before the tracks, lane base_ + i + 1
  // the track at index i, lane base_ + count + 1 the run's lines after the tracks.
  TReportOrder *order_;
  int base_ = 0;
  int runLane_ = 0;
  TTrackSlots *slots_;
  TOutputNames *names_;
  const TTrackJobFaults *faults_;
  // What the jobs of this sheet share; filled before the first job starts.
  TSheetJobContext jobContext_;
  // The jobs started, with their threads (kept until the run ends, so that a deferred final file
  // can still be made). Only this run's own thread touches the list.
  struct TWorker {
    std::shared_ptr<TTrackJob> Job;
    std::unique_ptr<QThread> Thread; // null when it could not start
  };
  std::vector<TWorker> workers_;
  // The sheet's cover picture (found once, before the first track) and its ReplayGain state.
  TCoverChoice cover_;
  std::unique_ptr<TSheetGain> gain_;
  // The private directory of the encoder's output (it never writes under a final name), removed
  // with everything in it when the run ends.
  std::unique_ptr<TRunTempDir> tempDir_;
  // What the sheet came to, as data (its OutputDir is the batch's to fill in); written by the
  // sheet's and the tracks' threads.
  mutable std::mutex reportLock_;
  TSheetReport report_;
};
