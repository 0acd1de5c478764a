// The conversion run of one cue sheet: the thread body and the track loop.
#include "engine/conproc.h"

#include "crc/riplog.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "engine/coverfeature.h"
#include "engine/gainfeature.h"
#include "engine/mp3cuefeature.h"
#include "engine/runcrc.h"
#include "engine/runsettings.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "engine/trackslots.h"
#include "engine/trackverify.h"
#include "engine/updatefeature.h"
#include "engine/verifyfeature.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/handover.h"

CopyProcess::CopyProcess(const TSheetInputs &sheet, const TBatchShared &batch)
    : sheet_(sheet), batch_(batch),
      reports_(batch.Receiver, batch.Order, sheet.FileNode, *sheet.Sheet, batch.Settings.LogID3Tag),
      featureContext_{batch.Settings,   *sheet.Sheet,    batch.Manager, batch.ACCList,
                      batch.ID3TagList, sheet.TargetDir, cancel_,       reports_} {
  const TRunSettings &settings = batch_.Settings;
  if (settings.CheckCRC) {
    const int type = settings.CRCType;
    Crc = std::make_unique<TRunCrc>((type == 1)   ? TCrc32EAC::ModeZeroSkipLR
                                    : (type == 2) ? TCrc32EAC::ModeZeroSkipL
                                                  : TCrc32EAC::ModeNormal,
                                    sheet_.Sheet->Count());
  }
  auto verify =
      std::make_unique<TVerifyFeature>(featureContext_, Crc ? Crc->Mode() : TCrc32EAC::ModeNormal);
  verify_ = verify.get();
  features_.Add(std::move(verify));
  features_.Add(std::make_unique<TGainFeature>(featureContext_));
  auto cover = std::make_unique<TCoverFeature>(featureContext_);
  const TCoverFeature &coverChoice = *cover;
  features_.Add(std::move(cover));
  features_.Add(std::make_unique<TMp3CueFeature>(featureContext_));
  if (settings.UpdateMode) {
    features_.Add(std::make_unique<TUpdateFeature>(featureContext_, coverChoice));
  }
  HandOverOnFinish(*this);
  start();
}

CopyProcess::~CopyProcess() {
  JoinThread(*this);
}

void CopyProcess::RequestBreak() {
  cancel_.Break();
}

void CopyProcess::RequestAbort() {
  cancel_.Abort();
}

void CopyProcess::run() {
  try {
    Execute();
  } catch (...) {
    // Execute handles its own errors; nothing may escape a thread body.
  }
  // Whatever happened, every lane of this run is closed, so that the batch's reports go on.
  reports_.CloseAll();
  TracksStartedEvent.Set();
  EndedEvent.Set();
}

void CopyProcess::Execute() {
  const TCueSheet &sheet = *sheet_.Sheet;
  const QString &targetDir = sheet_.TargetDir;
  try {
    reports_.LogInfo(0, str::Format(str::_log_s_WaveFileName, {sheet.AudioFileTitle()}));
    reports_.LogInfo(0, str::Format(str::_log_s_WaveFormat, {WaveFormatText(sheet.Format)}));
    reports_.OpenProgress();
    // The encoder writes into a directory of our own (mode 0700, unpredictable name), tags on or
    // off, so nobody can plant the file it writes and nothing half-made ever stands under a final
    // name; the directory goes away with everything in it when the run ends. Where the system's
    // temporary directory is unusable, one inside the output directory serves. A run that died
    // could not remove its own: the first thing a run does is remove those of dead owners.
    for (const TSweptTempDir &gone : SweepRunTempDirs(targetDir)) {
      reports_.LogInfo(0,
                       str::Format(str::_log_ds_StaleTempDirRemoved, {gone.OwnerPid, gone.Path}));
    }
    for (const TSweptTempDir &gone : SweepPartFiles(targetDir)) {
      reports_.LogInfo(0,
                       str::Format(str::_log_ds_StalePartFileRemoved, {gone.OwnerPid, gone.Path}));
    }
    tempDir_ = MakeRunTempDir(targetDir);
    if (!tempDir_) {
      throw TError(str::_err_CreateMP3File);
    }
    // Every audio file must have a plug-in before any track starts.
    TTrackInput::CheckReadable(batch_.Manager, SheetAudioFiles(sheet));
    features_.BeforeTracks();
    RunTracks();
    features_.AfterTracks(StartedJobs());
    CheckCRC();
  } catch (const TError &e) {
    reports_.LogError(0, e.Message);
  } catch (const std::exception &e) {
    reports_.LogError(
        0, str::Format(str::_err_s_TrackInternalError, {QString::fromLocal8Bit(e.what())}));
  }
  TracksStartedEvent.Set();
  // A job whose final file waited and was never made (an error above) ends here.
  for (TWorker &worker : workers_) {
    if (worker.Thread) {
      JoinThread(*worker.Thread);
    }
    worker.Job->Finish();
  }
  workers_.clear();
  reports_.EndTracks();
  try {
    reports_.CloseProgress();
  } catch (...) {
    // No memory for the last report: the lanes still close, so the batch's reports go on.
  }
  reports_.CloseAll();
  tempDir_.reset();
}

TStartedJobs CopyProcess::StartedJobs() const {
  TStartedJobs jobs;
  jobs.reserve(workers_.size());
  for (const TWorker &worker : workers_) {
    jobs.push_back(worker.Job.get());
  }
  return jobs;
}

void CopyProcess::RunTracks() {
  const int trackCount = sheet_.Sheet->Count();
  jobContext_.Settings = &batch_.Settings;
  jobContext_.Sheet = sheet_.Sheet;
  jobContext_.ACCList = batch_.ACCList;
  jobContext_.ID3TagList = batch_.ID3TagList;
  jobContext_.Manager = &batch_.Manager;
  jobContext_.TargetDir = sheet_.TargetDir;
  jobContext_.TempDir = tempDir_->path();
  jobContext_.Names = &batch_.Names;
  jobContext_.Cancel = &cancel_;
  jobContext_.Reports = &reports_;
  jobContext_.Crc = Crc.get();
  jobContext_.Faults = batch_.Faults;
  jobContext_.Features = &features_;
  reports_.BeginTracks();
  workers_.reserve(static_cast<std::size_t>(trackCount));
  TTrackSlots &places = batch_.Slots;
  for (int i = 0; i < trackCount; ++i) {
    bool stop = cancel_.IsBroken();
    while (!stop && !places.TryAcquire()) {
      stop = WaitForAny({places.Free, cancel_.Broken}) != 0;
    }
    if (!stop && cancel_.IsBroken()) {
      places.Release();
      stop = true;
    }
    if (stop) {
      break;
    }
    // From here the place is this track's: whatever fails before its job owns it gives it back,
    // or the next track (of this sheet or the next) would wait for it for ever.
    std::shared_ptr<TTrackJob> job;
    try {
      if (batch_.Faults != nullptr && batch_.Faults->OnPlaceTaken) {
        batch_.Faults->OnPlaceTaken(i + 1);
      }
      job = std::make_shared<TTrackJob>(jobContext_, i);
      features_.PrepareJob(i, *job);
      // With the album's values on, every final file waits until all tracks have ended.
      job->SetDeferFinal(features_.DefersFinal());
    } catch (...) {
      FailUnstartedTrack(i, CurrentFailureMessage());
      continue;
    }
    // Begin, StartJob and EndJob never throw, and workers_ has room for every track, so the job
    // now owns the place on every path.
    if (job->Begin()) {
      StartJob(std::move(job));
    } else {
      EndJob(*job);
      workers_.push_back({std::move(job), nullptr});
    }
  }
  TracksStartedEvent.Set();
  for (const TWorker &worker : workers_) {
    if (worker.Thread) {
      JoinThread(*worker.Thread);
    }
  }
  features_.AfterJobs(StartedJobs());
  // The final files that waited for the whole sheet, in track order.
  for (TWorker &worker : workers_) {
    if (worker.Job->Outcome() == TTrackJob::TOutcome::Encoded) {
      worker.Job->Finish();
      reports_.CloseTrack(worker.Job->TrackNo());
    }
  }
}

void CopyProcess::FailUnstartedTrack(int index, const QString &message) noexcept {
  batch_.Slots.Release();
  try {
    reports_.SetTrackResult(index + 1, TrackStateFailed);
    reports_.LogError(index + 1, message);
  } catch (...) {
    // No memory for the report: the lane still closes below, so the reports go on.
  }
  features_.TrackNotStarted(index);
  reports_.CloseTrack(index + 1);
}

void CopyProcess::StartJob(std::shared_ptr<TTrackJob> job) noexcept {
  std::unique_ptr<QThread> thread;
  bool started = false;
  try {
    thread.reset(QThread::create([this, job] {
      job->Run();
      EndJob(*job);
    }));
    HandOverOnFinish(*thread);
    if (batch_.Faults == nullptr || !batch_.Faults->ThreadStarts || batch_.Faults->ThreadStarts()) {
      thread->start();
      // A thread that could not be made is neither running nor finished.
      started = thread->isRunning() || thread->isFinished();
    }
  } catch (...) {
    started = false;
  }
  if (!started) {
    thread.reset();
    job->FailToStart();
    EndJob(*job);
  }
  workers_.push_back({std::move(job), std::move(thread)});
}

void CopyProcess::EndJob(TTrackJob &job) {
  if (job.Outcome() != TTrackJob::TOutcome::Encoded) {
    reports_.CloseTrack(job.TrackNo());
  }
  batch_.Slots.Release();
}

void CopyProcess::CheckCRC() {
  if (!Crc) {
    return;
  }
  const TCueSheet &sheet = *sheet_.Sheet;
  // The ripper's CRC is one of CD audio; for any other image a comparison would only mislead.
  if (!IsCdAudioFormat(sheet.Format)) {
    reports_.LogInfo(0,
                     str::Format(str::_log_ss_CueFileInfoCRC_NotApplicable,
                                 {str::_log_CueFileInfoCRC_CheckNA, WaveFormatText(sheet.Format)}));
    reports_.ChangeReport(
        [](TSheetReport &report) { report.CrcVerdict = str::_log_CueFileInfoCRC_CheckNA; });
    return;
  }
  const QString mode = Crc->Mode() == TCrc32EAC::ModeZeroSkipLR  ? str::_log_CueFileInfoCRCModeZSLR
                       : Crc->Mode() == TCrc32EAC::ModeZeroSkipL ? str::_log_CueFileInfoCRCModeZSL
                                                                 : str::_log_CueFileInfoCRCModeNORM;
  // Which disc's log of a file of several fits the sheet, and whether it is a range rip's (it
  // gives the image's CRC) or a track rip's (only the tracks' CRCs, the per-track check's).
  const TRunSettings &settings = batch_.Settings;
  const std::optional<TRipLogTracks> log =
      FindRipLogTracks(sheet.CueFileName, settings.CRCCaption, RipLogSheetTracks(sheet));
  const TImageCrcCheck check =
      CheckImageCrc(Crc->GetValue(), mode, log, verify_->Active(), !settings.CheckTrackCRC);
  for (const QString &line : check.Lines) {
    reports_.LogInfo(0, line);
  }
  reports_.ChangeReport([&check](TSheetReport &report) {
    report.CrcVerdict = check.Verdict;
    report.CrcMismatch = check.Mismatch;
  });
  if (check.Mismatch) {
    reports_.AddSheetOutcome(SheetOutcomeCrcMismatch);
  }
}
