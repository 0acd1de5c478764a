// CopyProcess: the conversion thread of one cue sheet. It keeps the sheet's flow: the run's
// opening lines, one track job per track (engine/trackjob) started in order as places become
// free, the final files a job defers, and after the last track the audio CRC against the
// ripper's log. What the run does beside that is the sheet's features (engine/sheetfeature),
// called at their points in their order; its reports go through TSheetReports. Up to
// ParallelTracks tracks are in work at once, each job on a thread of its own; their reports
// reach the receiver in the order of a run of one track at a time. In a batch the places, the
// names and the report order are the batch's, shared with the sheets before and after this one.
#pragma once

#include "engine/canceltoken.h"
#include "engine/notify.h"
#include "engine/runtempdir.h"
#include "engine/sheetfeature.h"
#include "engine/sheetreports.h"
#include "engine/trackjob.h"
#include "platform/event.h"

#include <QString>
#include <QThread>
#include <memory>
#include <vector>

class TACCList;
class TCueSheet;
class TOutputNames;
class TReportOrder;
class TRunCrc;
class TSimpleID3TagList;
class TTrackSlots;
class TVerifyFeature;
class TWaveStreamManager;
struct TRunSettings;

// The sheet a run converts: read already, its log node, and the folder its files go to.
struct TSheetInputs {
  TCueSheet *Sheet = nullptr;
  TLogHandle FileNode = nullptr;
  QString TargetDir;
};

// What the batch shares with every sheet's run; none of it is owned by the run, and all of it
// must outlive the run (the report order until it has delivered the run's reports).
struct TBatchShared {
  const TRunSettings &Settings;
  const TACCList *ACCList;             // may be null
  const TSimpleID3TagList *ID3TagList; // may be null
  TWaveStreamManager &Manager;
  TEngineNotify *Receiver; // gets every report
  TReportOrder &Order;     // the run takes its lanes at construction, after every lane so far
  TTrackSlots &Slots;
  TOutputNames &Names;
  const TTrackJobFaults *Faults; // may be null
};

class CopyProcess final : public QThread {
public:
  // Starts running at once.
  CopyProcess(const TSheetInputs &sheet, const TBatchShared &batch);
  // Waits for the thread.
  ~CopyProcess() override;

  // Every track in work stops (its encoder ends by itself once its input is closed, or is ended
  // after a few seconds) and no further track starts.
  void RequestBreak();
  // A break that does not wait for the encoders: they are ended at once. Nothing of a track in
  // work reaches a final name either way.
  void RequestAbort();
  // What the sheet came to; complete once the thread has ended (OutputDir is left empty).
  TSheetReport Report() const { return reports_.Report(); }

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
  // ended and the final files that waited are made.
  void RunTracks();
  // Starts job on a thread of its own; a thread that cannot start fails the job at once.
  void StartJob(std::shared_ptr<TTrackJob> job) noexcept;
  // A track whose job could not be made after it took its place: the place goes back, the track
  // fails with message and its lane closes.
  void FailUnstartedTrack(int index, const QString &message) noexcept;
  // The end of a job on its thread: its lane closed unless its final file waits, its place free.
  void EndJob(TTrackJob &job);
  // The image's CRC against the rip log's, after the tracks.
  void CheckCRC();
  TStartedJobs StartedJobs() const;

  const TSheetInputs sheet_;
  const TBatchShared batch_;
  TCancelToken cancel_;
  TSheetReports reports_;
  std::unique_ptr<TRunCrc> Crc;
  // What the features share, and the features in the order they are called: the check against
  // the rip log, ReplayGain, the cover, the MP3 files' cue sheet, update mode (its record digests
  // the frames before it, so it comes last).
  TSheetFeatureContext featureContext_;
  TSheetFeatures features_;
  TVerifyFeature *verify_ = nullptr;
  // What the jobs of this sheet share; filled before the first job starts.
  TSheetJobContext jobContext_;
  // The jobs started, with their threads (kept until the run ends, so that a deferred final file
  // can still be made). Only this run's own thread touches the list.
  struct TWorker {
    std::shared_ptr<TTrackJob> Job;
    std::unique_ptr<QThread> Thread; // null when it could not start
  };
  std::vector<TWorker> workers_;
  // The private directory of the encoder's output (it never writes under a final name), removed
  // with everything in it when the run ends.
  std::unique_ptr<TRunTempDir> tempDir_;
};
