// The conversion run of one cue sheet: the thread body, the track loop and its notifications.
#include "engine/conproc.h"

#include "coordinator/acclist.h"
#include "crc/riplog.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/trackaudio.h"
#include "engine/mp3cuesheet.h"
#include "engine/pcmdigest.h"
#include "engine/reportorder.h"
#include "engine/runcrc.h"
#include "engine/runsettings.h"
#include "engine/sheetcover.h"
#include "engine/sheetgain.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "engine/trackslots.h"
#include "engine/trackverify.h"
#include "engine/updatemode.h"
#include "id3/id3tag.h"
#include "loudness/loudnessmeter.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/handover.h"
#include "plugins/wavestreammanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <unistd.h>

CopyProcess::CopyProcess(TCueSheet *cueSheet, const TRunSettings &settings,
                         const TACCList *accList, const TSimpleID3TagList *id3TagList,
                         TLogHandle fileNode, TWaveStreamManager *waveStreamManager,
                         const QString &targetDir, TEngineNotify *receiver, TReportOrder *order,
                         TTrackSlots *trackSlots, TOutputNames *names,
                         const TTrackJobFaults *faults)
    : TargetDir(targetDir), CueSheet(cueSheet), settings_(settings), FileNode(fileNode),
      WaveStreamManager(waveStreamManager), ID3TagList(id3TagList), ACCList(accList),
      Receiver(receiver), order_(order), slots_(trackSlots), names_(names), faults_(faults) {

  base_ = order_->AddLanes(cueSheet->Count() + 2);
  runLane_ = base_;
  if (settings_.CheckCRC) {
    const int type = settings_.CRCType;
    Crc = std::make_unique<TRunCrc>((type == 1)   ? TCrc32EAC::ModeZeroSkipLR
                                    : (type == 2) ? TCrc32EAC::ModeZeroSkipL
                                                  : TCrc32EAC::ModeNormal,
                                    cueSheet->Count());
  }
  HandOverOnFinish(*this);
  start();
}

CopyProcess::~CopyProcess() {
  JoinThread(*this);
}

void CopyProcess::RequestBreak() {
  Cancel.Break();
}

void CopyProcess::RequestAbort() {
  Cancel.Abort();
}

void CopyProcess::run() {
  try {
    Execute();
  } catch (...) {
    // Execute handles its own errors; nothing may escape a thread body.
  }
  // Whatever happened, every lane of this run is closed, so that the batch's reports go on.
  const int trackCount = CueSheet->Count();
  for (int lane = base_; lane <= base_ + trackCount + 1; ++lane) {
    order_->Close(lane);
  }
  TracksStartedEvent.Set();
  EndedEvent.Set();
}

void CopyProcess::Execute() {
  const int trackCount = CueSheet->Count();
  try {
    LogInfo(0, str::Format(str::_log_s_WaveFileName, {CueSheet->AudioFileTitle()}));
    LogInfo(0, str::Format(str::_log_s_WaveFormat, {WaveFormatText(CueSheet->Format)}));
    OpenProgress();
    // The encoder writes into a directory of our own (mode 0700, unpredictable name), tags on or
    // off, so nobody can plant the file it writes and nothing half-made ever stands under a final
    // name; the directory goes away with everything in it when the run ends. Where the system's
    // temporary directory is unusable, one inside the output directory serves. A run that died
    // could not remove its own: the first thing a run does is remove those of dead owners.
    for (const TSweptTempDir &gone : SweepRunTempDirs(TargetDir)) {
      LogInfo(0, str::Format(str::_log_ds_StaleTempDirRemoved, {gone.OwnerPid, gone.Path}));
    }
    for (const TSweptTempDir &gone : SweepPartFiles(TargetDir)) {
      LogInfo(0, str::Format(str::_log_ds_StalePartFileRemoved, {gone.OwnerPid, gone.Path}));
    }
    tempDir_ = MakeRunTempDir(TargetDir);
    if (!tempDir_) {
      throw TError(str::_err_CreateMP3File);
    }
    // Every audio file must have a plug-in before any track starts.
    TTrackInput::CheckReadable(*WaveStreamManager, SheetAudioFiles(*CueSheet));
    try {
      QString unused;
      Verify = TTrackVerify::Make(*CueSheet, settings_.CheckTrackCRC,
                                  Crc ? Crc->Mode() : TCrc32EAC::ModeNormal, settings_.CRCCaption,
                                  unused);
      if (!unused.isEmpty()) {
        LogInfo(0, unused);
      }
    } catch (const TError &e) {
      // A log that cannot be read only leaves the tracks unchecked.
      LogError(0, e.Message);
    }
    PrepareSheetExtras();
    RunTracks();
    WriteTrackCueSheet();
    LogUpdateCounts();
    CheckCRC();
    SendTrackMismatchOutcome();
  } catch (const TError &e) {
    LogError(0, e.Message);
  } catch (const std::exception &e) {
    LogError(0, str::Format(str::_err_s_TrackInternalError, {QString::fromLocal8Bit(e.what())}));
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
  for (int lane = base_; lane <= base_ + trackCount; ++lane) {
    order_->Close(lane);
  }
  runLane_ = base_ + trackCount + 1;
  try {
    CloseProgress();
  } catch (...) {
  }
  order_->Close(runLane_);
  tempDir_.reset();
}

void CopyProcess::PrepareSheetExtras() {
  // Tags carry the cover and the loudness; without tags there is nowhere to put them.
  const bool tagging = settings_.UseTagInfo;
  if (tagging) {
    cover_ = FindSheetCover(*CueSheet, settings_.Cover);
    for (const QString &line : CoverLogLines(cover_)) {
      LogInfo(0, line);
    }
    if (settings_.CopyCoverArt && !cover_.Picture.IsNull()) {
      LogLine(0, CopyCoverPicture(cover_, TargetDir));
    }
  }
  TReplayGainSettings gain;
  if (tagging) {
    gain.Mode = settings_.ReplayGain;
    gain.TruePeak = settings_.ReplayGainTruePeak;
  }
  gain_ = std::make_unique<TSheetGain>(CueSheet->Count(), gain);
}

namespace {
// Hands a track's PCM on to a meter that the sheet keeps (for the album) beyond the track's job.
class TForwardSink final : public TTrackPcmSink {
public:
  explicit TForwardSink(TTrackPcmSink &target) : target_(target) {}
  void Begin(const WaveStreamFormat &format, std::uint64_t frameCount) override {
    target_.Begin(format, frameCount);
  }
  void Block(const char *bytes, std::size_t count) override { target_.Block(bytes, count); }
  void End() override { target_.End(); }

private:
  TTrackPcmSink &target_;
};
} // namespace

void CopyProcess::EndAlbumGain() {
  if (!gain_->WaitsForAlbum()) {
    return;
  }
  const auto encoded = [](const TWorker &worker) {
    return worker.Job->Outcome() == TTrackJob::TOutcome::Encoded;
  };
  const bool anyToMake = std::any_of(workers_.begin(), workers_.end(), encoded);
  if (update_ && !anyToMake) {
    // Every file was kept (or none could be made): there is no file to put the album's values in.
    return;
  }
  // A track whose file waits has everything measured, and a track kept in update mode is
  // measured now from its audio; any other outcome, or a track that never started, leaves the
  // album's values out.
  for (const TWorker &worker : workers_) {
    const int index = worker.Job->Index();
    bool measured = encoded(worker);
    if (worker.Job->Outcome() == TTrackJob::TOutcome::Kept && anyToMake && !Cancel.IsBroken()) {
      measured = MeasureKeptTrack(index);
    }
    gain_->TrackEnded(index, measured);
  }
  if (Cancel.IsBroken()) {
    gain_->Break();
  }
  LogInfo(0, gain_->AlbumLogLine());
}

bool CopyProcess::MeasureKeptTrack(int index) {
  TLoudnessMeter *meter = gain_->Meter(index);
  if (meter == nullptr) {
    return false;
  }
  try {
    TTrackInput input(*WaveStreamManager, TrackAudio(*CueSheet, index));
    return ReadTrackPcm(input, *meter, nullptr);
  } catch (const std::exception &) {
    // Unreadable audio: the album's values are left out, and the line says for which track.
    return false;
  }
}

void CopyProcess::RunTracks() {
  const int trackCount = CueSheet->Count();
  jobContext_.Settings = &settings_;
  jobContext_.Sheet = CueSheet;
  jobContext_.ACCList = ACCList;
  jobContext_.ID3TagList = ID3TagList;
  jobContext_.Manager = WaveStreamManager;
  jobContext_.TargetDir = TargetDir;
  jobContext_.TempDir = tempDir_->path();
  jobContext_.Names = names_;
  jobContext_.Cancel = &Cancel;
  jobContext_.Reports = this;
  jobContext_.Crc = Crc.get();
  jobContext_.Faults = faults_;
  jobContext_.AddTagFrames = [this](int index, TID3Tag &tag, const QString &encodedPath) {
    AddTrackFrames(index, tag, encodedPath);
  };
  if (Verify) {
    jobContext_.TrackCrc = [this](int index) {
      return Verify->Feed(index, Crc ? &Crc->Part(index) : nullptr);
    };
    jobContext_.AfterEnd = [this](int index) {
      const TTrackCheck check = Verify->Check(index);
      for (const QString &line : check.Lines) {
        LogInfo(index + 1, line);
      }
      if (check.Mismatch) {
        std::lock_guard<std::mutex> lock(reportLock_);
        report_.TracksDifferingFromRipLog.append(index + 1);
      }
    };
  }
  if (settings_.UpdateMode) {
    SetUpUpdate();
  }
  order_->Close(base_);
  runLane_ = base_ + trackCount + 1;
  workers_.reserve(static_cast<std::size_t>(trackCount));
  for (int i = 0; i < trackCount; ++i) {
    bool stop = Cancel.IsBroken();
    while (!stop && !slots_->TryAcquire()) {
      stop = WaitForAny({slots_->Free, Cancel.Broken}) != 0;
    }
    if (!stop && Cancel.IsBroken()) {
      slots_->Release();
      stop = true;
    }
    if (stop) {
      break;
    }
    // From here the place is this track's: whatever fails before its job owns it gives it back,
    // or the next track (of this sheet or the next) would wait for it for ever.
    std::shared_ptr<TTrackJob> job;
    try {
      if (faults_ != nullptr && faults_->OnPlaceTaken) {
        faults_->OnPlaceTaken(i + 1);
      }
      job = std::make_shared<TTrackJob>(jobContext_, i);
      if (update_) {
        // The digest the record of a file made now keeps, of the PCM as the encoder gets it.
        auto digest = std::make_unique<TPcmDigestSink>();
        digests_[static_cast<std::size_t>(i)] = digest.get();
        job->AddSink(std::move(digest));
      }
      if (TTrackPcmSink *meter = gain_->Meter(i)) {
        job->AddSink(std::make_unique<TForwardSink>(*meter));
      }
      // With the album's values on, every final file waits until all tracks have ended.
      job->SetDeferFinal(gain_->WaitsForAlbum());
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
  EndAlbumGain();
  // The final files that waited for the whole sheet, in track order.
  for (TWorker &worker : workers_) {
    if (worker.Job->Outcome() == TTrackJob::TOutcome::Encoded) {
      worker.Job->Finish();
      order_->Close(base_ + worker.Job->TrackNo());
    }
  }
}

void CopyProcess::WriteTrackCueSheet() {
  if (!settings_.WriteMP3CueSheet || Cancel.IsBroken()) {
    return;
  }
  // Only a sheet whose every track stands under its name: one that names a missing file would
  // send a player or a burner astray.
  QStringList files;
  const QDir target(TargetDir);
  for (const TWorker &worker : workers_) {
    if (!worker.Job->FilePath().isEmpty()) {
      files << target.relativeFilePath(worker.Job->FilePath());
    }
  }
  if (files.size() != CueSheet->Count()) {
    LogInfo(0, str::_log_Mp3CueNotAllMade);
    return;
  }
  LogLine(0, WriteMp3CueSheet(*CueSheet, TargetDir, files));
}

void CopyProcess::FailUnstartedTrack(int index, const QString &message) noexcept {
  slots_->Release();
  try {
    SetTrackResult(index + 1, TrackStateFailed);
    LogError(index + 1, message);
  } catch (...) {
    // No memory for the report: the lane still closes below, so the reports go on.
  }
  gain_->TrackEnded(index, false);
  order_->Close(base_ + index + 1);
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
    if (faults_ == nullptr || !faults_->ThreadStarts || faults_->ThreadStarts()) {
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
    order_->Close(base_ + job.TrackNo());
  }
  slots_->Release();
}

void CopyProcess::SetUpUpdate() {
  const auto count = static_cast<std::size_t>(CueSheet->Count());
  update_ = std::make_unique<TSheetUpdate>(*CueSheet, *WaveStreamManager);
  updatePlans_.resize(count);
  digests_.assign(count, nullptr);
  jobContext_.KeepFile = [this](int index, const QString &mp3Path) {
    return KeepFile(index, mp3Path);
  };
  jobContext_.UpdateReplace = [this](int index) {
    return UpdateReplaceRule(updatePlans_[static_cast<std::size_t>(index)].get());
  };
  jobContext_.RecordTag = true;
}

void CopyProcess::AddTrackFrames(int index, TID3Tag &tag, const QString &encodedPath) {
  // The settings' tag carries the loudness and the cover; a tag made only for the record does not.
  if (settings_.UseTagInfo) {
    const QString noGain = gain_->AddFrames(tag, index);
    if (!noGain.isEmpty()) {
      LogInfo(index + 1, str::Format(str::_log_s_NoTrackGain, {noGain}));
    }
    AddCoverFrame(tag, cover_);
  }
  if (update_) {
    const TUpdatePlan *plan = updatePlans_[static_cast<std::size_t>(index)].get();
    const TPcmDigestSink *digest = digests_[static_cast<std::size_t>(index)];
    if (plan != nullptr && digest != nullptr) {
      TSheetUpdate::AddRecord(tag, *plan, digest->Result(), encodedPath);
    }
  }
}

bool CopyProcess::KeepFile(int index, const QString &mp3Path) {
  const int n = index + 1;
  // The file must also carry this run's cover and ReplayGain setting. With the album's values,
  // any change of the audio file re-makes the track: the album's loudness may have moved even
  // where this track's PCM did not.
  auto plan = std::make_unique<TUpdatePlan>(update_->PlanTrack(
      settings_, index, mp3Path, ACCList, ID3TagList, SheetUpdateExtras(settings_, cover_)));
  const QString reason = UpdateReasonText(plan->Verdict);
  if (!IsKeep(plan->Verdict)) {
    LogInfo(n, str::Format(ReplacesFile(plan->Verdict) ? str::_log_s_UpdateReplace
                                                       : str::_log_s_UpdateMake,
                           {reason}));
    updatePlans_[static_cast<std::size_t>(index)] = std::move(plan);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(reportLock_);
    report_.KeptTracks.append(n);
  }
  order_->Send(base_ + n, [this, n, reason] {
    if (TLogHandle node =
            Receiver->AddLog(FileNode, n, 0, str::_log_UpdateSkip, TLogLineKind::Info)) {
      Receiver->AddLogDetail(node, reason);
    }
  });
  return true;
}

void CopyProcess::LogUpdateCounts() {
  if (!update_) {
    return;
  }
  for (const TWorker &worker : workers_) {
    switch (worker.Job->Outcome()) {
    case TTrackJob::TOutcome::Kept:
      update_->CountKept();
      break;
    case TTrackJob::TOutcome::Made:
      if (const TUpdatePlan *plan = updatePlans_[static_cast<std::size_t>(worker.Job->Index())].get()) {
        update_->CountMade(plan->Verdict);
      }
      break;
    default:
      break;
    }
  }
  LogInfo(0, update_->CountsLine());
  const TUpdateCounts counts = update_->Counts();
  std::lock_guard<std::mutex> lock(reportLock_);
  report_.Update = true;
  report_.Kept = counts.Kept;
  report_.Made = counts.Made;
  report_.Replaced = counts.Replaced;
}

void CopyProcess::SendTrackMismatchOutcome() {
  if (!Verify || !Verify->AnyMismatch()) {
    return;
  }
  // A track that differs from the rip log is a mismatch of the audio, as the image's CRC is.
  order_->Send(runLane_, [this] { Receiver->AddSheetOutcome(FileNode, SheetOutcomeCrcMismatch); });
}

void CopyProcess::CheckCRC() {
  if (!Crc) {
    return;
  }
  // The ripper's CRC is one of CD audio; for any other image a comparison would only mislead.
  if (!IsCdAudioFormat(CueSheet->Format)) {
    LogInfo(0, str::Format(str::_log_ss_CueFileInfoCRC_NotApplicable,
                           {str::_log_CueFileInfoCRC_CheckNA, WaveFormatText(CueSheet->Format)}));
    std::lock_guard<std::mutex> lock(reportLock_);
    report_.CrcVerdict = str::_log_CueFileInfoCRC_CheckNA;
    return;
  }
  const QString mode = Crc->Mode() == TCrc32EAC::ModeZeroSkipLR  ? str::_log_CueFileInfoCRCModeZSLR
                       : Crc->Mode() == TCrc32EAC::ModeZeroSkipL ? str::_log_CueFileInfoCRCModeZSL
                                                                 : str::_log_CueFileInfoCRCModeNORM;
  // Which disc's log of a file of several fits the sheet, and whether it is a range rip's (it
  // gives the image's CRC) or a track rip's (only the tracks' CRCs, the per-track check's).
  const std::optional<TRipLogTracks> log =
      FindRipLogTracks(CueSheet->CueFileName, settings_.CRCCaption, RipLogSheetTracks(*CueSheet));
  const TImageCrcCheck check =
      CheckImageCrc(Crc->GetValue(), mode, log, Verify != nullptr, !settings_.CheckTrackCRC);
  for (const QString &line : check.Lines) {
    LogInfo(0, line);
  }
  {
    std::lock_guard<std::mutex> lock(reportLock_);
    report_.CrcVerdict = check.Verdict;
    report_.CrcMismatch = check.Mismatch;
  }
  if (check.Mismatch) {
    order_->Send(runLane_, [this] { Receiver->AddSheetOutcome(FileNode, SheetOutcomeCrcMismatch); });
  }
}

void CopyProcess::Log(int trackNo, int category, const QString &text, TLogLineKind kind) {
  order_->Send(trackNo == 0 ? runLane_ : base_ + trackNo, [this, trackNo, category, text, kind] {
    Receiver->AddLog(FileNode, trackNo, category, text, kind);
  });
}

void CopyProcess::SetTrackResult(int trackNo, TEngineTrackState state) {
  order_->Send(base_ + trackNo,
               [this, trackNo, state] { Receiver->SetTrackResult(FileNode, trackNo, state); });
}

void CopyProcess::SetTrackCaption(int trackNo, const QString &fileName) {
  if (fileName.isEmpty()) {
    return;
  }
  order_->Send(base_ + trackNo, [this, trackNo, fileName] {
    Receiver->SetTrackCaption(FileNode, trackNo, fileName);
  });
}

void CopyProcess::LogEncoderErrors(int trackNo, const QByteArray &stdErrText) {
  QString text = QString::fromLocal8Bit(stdErrText);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  order_->Send(base_ + trackNo, [this, trackNo, text] {
    TLogHandle node =
        Receiver->AddLog(FileNode, trackNo, 0, str::_log_Lame_StdErr, TLogLineKind::EncoderOutput);
    if (node == nullptr) {
      return;
    }
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
      Receiver->AddLogDetail(node, line);
    }
  });
}

void CopyProcess::LogID3Tag(int trackNo, const TID3Tag &tag) {
  if (tag.Count() == 0) {
    return;
  }
  const bool logTags = settings_.LogID3Tag;
  const QString heading = str::Format(str::_log_d_CreateID3Tag, {tag.Count()});
  QStringList frames;
  if (logTags) {
    for (int i = 0; i < tag.Count(); ++i) {
      frames.append(ID3TagFrameLogLine(tag.Frame(i)));
    }
  }
  const QStringList notes = ID3TagDateKeptLines(tag);
  order_->Send(base_ + trackNo, [this, trackNo, heading, frames, notes] {
    TLogHandle node = Receiver->AddLog(FileNode, trackNo, 0, heading, TLogLineKind::Info);
    for (const QString &note : notes) {
      Receiver->AddLog(FileNode, trackNo, 0, note, TLogLineKind::Info);
    }
    if (node == nullptr) {
      return;
    }
    for (const QString &frame : frames) {
      Receiver->AddLogDetail(node, frame);
    }
  });
}

namespace {
enum : int { HeldShow, HeldAdvance, HeldEnd };
} // namespace

void CopyProcess::OpenProgress() {
  order_->Send(runLane_, [this] {
    Receiver->OpenProgress(*CueSheet);
    std::vector<THeldProgress> held;
    {
      std::lock_guard<std::mutex> lock(progressLock_);
      progressShown_ = true;
      held.swap(progressHeld_);
    }
    // Still inside this call, so no report sent meanwhile can overtake them.
    for (const THeldProgress &h : held) {
      switch (h.Kind) {
      case HeldShow:
        Receiver->ShowTrackProgress(h.TrackIndex, static_cast<std::uint32_t>(h.Value));
        break;
      case HeldAdvance:
        Receiver->AdvanceProgress(h.TrackIndex, static_cast<int>(h.Value));
        break;
      default:
        Receiver->EndTrackProgress(h.TrackIndex);
        break;
      }
    }
  });
  progressOpen_ = true;
}

bool CopyProcess::HoldProgress(int kind, int trackIndex, std::int64_t value) {
  std::lock_guard<std::mutex> lock(progressLock_);
  if (progressShown_) {
    return false;
  }
  if (kind == HeldAdvance && !progressHeld_.empty() && progressHeld_.back().Kind == HeldAdvance &&
      progressHeld_.back().TrackIndex == trackIndex &&
      progressHeld_.back().Value + value <= std::numeric_limits<int>::max()) {
    progressHeld_.back().Value += value;
  } else {
    progressHeld_.push_back({kind, trackIndex, value});
  }
  return true;
}

void CopyProcess::ShowTrackProgress(int trackIndex) {
  const auto frames =
      static_cast<std::uint32_t>(TrackFrameCount(TrackAudio(*CueSheet, trackIndex)));
  if (!HoldProgress(HeldShow, trackIndex, frames)) {
    SendNotify(Receiver, [&] { Receiver->ShowTrackProgress(trackIndex, frames); });
  }
}

void CopyProcess::AdvanceProgress(int trackIndex, int frames) {
  if (frames == 0 || HoldProgress(HeldAdvance, trackIndex, frames)) {
    return;
  }
  SendNotify(Receiver, [&] { Receiver->AdvanceProgress(trackIndex, frames); });
}

void CopyProcess::EndTrackProgress(int trackIndex) {
  if (!HoldProgress(HeldEnd, trackIndex, 0)) {
    SendNotify(Receiver, [&] { Receiver->EndTrackProgress(trackIndex); });
  }
}

void CopyProcess::CloseProgress() {
  if (!progressOpen_) {
    return;
  }
  progressOpen_ = false;
  order_->Send(runLane_, [this] { Receiver->CloseProgress(); });
}
