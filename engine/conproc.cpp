// The conversion run of one cue sheet: the thread body, the track loop and its notifications.
#include "engine/conproc.h"

#include "coordinator/acclist.h"
#include "crc/riplog.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "engine/encodercmd.h"
#include "engine/logtime.h"
#include "engine/reportorder.h"
#include "engine/runcrc.h"
#include "engine/stdpipe.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "engine/trackslots.h"
#include "engine/wavestream.h"
#include "id3/id3tag.h"
#include "id3/mp3file.h"
#include "id3/tagsettings.h"
#include "macros/quoting.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/buildid3tag.h"
#include "naming/filename.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <unistd.h>

CopyProcess::CopyProcess(TCueSheet *cueSheet, const TACCList *accList,
                         const TSimpleID3TagList *id3TagList, TLogHandle fileNode,
                         TWaveStreamManager *waveStreamManager, const QString &targetDir,
                         TEngineNotify *receiver, TReportOrder *order, TTrackSlots *trackSlots)
    : TargetDir(targetDir), CueSheet(cueSheet), FileNode(fileNode),
      WaveStreamManager(waveStreamManager), ID3TagList(id3TagList), ACCList(accList),
      Receiver(receiver), order_(order), slots_(trackSlots) {

  base_ = order_->AddLanes(cueSheet->Count() + 2);
  runLane_ = base_;
  {
    TSettingsReadGuard guard(Settings().Lock());
    if (Settings().CheckCRC) {
      const int type = Settings().CRCType;
      Crc = std::make_unique<TRunCrc>((type == 1)   ? TCrc32EAC::ModeZeroSkipLR
                                      : (type == 2) ? TCrc32EAC::ModeZeroSkipL
                                                    : TCrc32EAC::ModeNormal,
                                      cueSheet->Count());
    }
  }
  start();
}

CopyProcess::~CopyProcess() {
  wait();
}

void CopyProcess::RequestBreak() {
  requestInterruption();
  {
    // A track thread reading frames for the CRC stops on its own termination flag.
    std::lock_guard<std::mutex> lock(workLock_);
    for (const std::unique_ptr<QThread> &worker : workers_) {
      worker->requestInterruption();
    }
  }
  BreakEvent.Set();
}

void CopyProcess::RequestAbort() {
  AbortEvent.Set();
  RequestBreak();
}

void CopyProcess::run() {
  try {
    Execute();
  } catch (...) {
    // Execute handles its own errors; nothing may escape a thread body.
  }
  TracksStartedEvent.Set();
  EndedEvent.Set();
}

void CopyProcess::Execute() {
  const int trackCount = CueSheet->Count();
  Log(0, 0, str::Format(str::_log_s_WaveFileName, {CueSheet->AudioFileTitle()}));
  OpenProgress();
  try {
    bool tagging;
    {
      TSettingsReadGuard guard(Settings().Lock());
      tagging = Settings().UseTagInfo;
    }
    // The encoder writes into a directory of our own (mode 0700, unpredictable name), tags on or
    // off, so nobody can plant the file it writes and nothing half-made ever stands under a final
    // name; the directory goes away with everything in it when the run ends. Where the system's
    // temporary directory is unusable, one inside the output directory serves.
    QDir().mkpath(QDir::tempPath());
    tempDir_ =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quarrow-XXXXXX"));
    if (!tempDir_->isValid()) {
      tempDir_ = std::make_unique<QTemporaryDir>(TargetDir + QStringLiteral("/.quarrow-XXXXXX"));
    }
    if (!tempDir_->isValid()) {
      throw TError(str::_err_CreateMP3File);
    }
    // Every audio file must have a plug-in before any track starts.
    TTrackInput::CheckReadable(*WaveStreamManager, SheetAudioFiles(*CueSheet));
    RunTracks(tagging);
    CheckCRC();
  } catch (const TError &e) {
    Log(0, 0, e.Message);
  } catch (const std::exception &e) {
    Log(0, 0, QString::fromLocal8Bit(e.what()));
  }
  for (int lane = base_; lane <= base_ + trackCount; ++lane) {
    order_->Close(lane);
  }
  runLane_ = base_ + trackCount + 1;
  CloseProgress();
  order_->Close(runLane_);
  tempDir_.reset();
}

void CopyProcess::RunTracks(bool tagging) {
  const int trackCount = CueSheet->Count();
  order_->Close(base_);
  runLane_ = base_ + trackCount + 1;
  for (int i = 0; i < trackCount; ++i) {
    bool stop = isInterruptionRequested();
    while (!stop && !slots_->TryAcquire()) {
      stop = WaitForAny({slots_->Free, BreakEvent}) != 0;
    }
    if (!stop && isInterruptionRequested()) {
      slots_->Release();
      stop = true;
    }
    if (stop) {
      break;
    }
    auto work = std::make_shared<TTrackWork>();
    work->Index = i;
    work->TrackNo = i + 1;
    work->Tagging = tagging;
    std::unique_ptr<QThread> worker(QThread::create([this, work] {
      work->TempPath = tempDir_->path() + QDir::separator() +
                       str::Format(QStringLiteral("%u"), {static_cast<unsigned>(gettid())});
      ConvertTrack(*work);
      order_->Close(base_ + work->Index + 1);
      slots_->Release();
    }));
    {
      std::lock_guard<std::mutex> lock(workLock_);
      if (isInterruptionRequested()) {
        worker->requestInterruption();
      }
      worker->start();
      workers_.push_back(std::move(worker));
    }
  }
  TracksStartedEvent.Set();
  // The threads stay listed while they are awaited, so that a break still reaches them.
  std::vector<QThread *> started;
  {
    std::lock_guard<std::mutex> lock(workLock_);
    for (const std::unique_ptr<QThread> &worker : workers_) {
      started.push_back(worker.get());
    }
  }
  for (QThread *worker : started) {
    worker->wait();
  }
  std::lock_guard<std::mutex> lock(workLock_);
  workers_.clear();
}

void CopyProcess::ConvertTrack(TTrackWork &work) {
  const int index = work.Index;
  const int n = work.TrackNo;
  const TCueTrack &track = CueSheet->Items(index);
  const QDateTime trackStart = QDateTime::currentDateTime();
  Log(n, 0, str::Format(str::_log_s_Start, {LogDateTimeText(trackStart)}));
  ShowTrackProgress(index);

  bool shortened = false;
  const QString mp3Path = MakeMP3Path(track, &shortened);
  const QString fileName = QFileInfo(mp3Path).fileName();
  SetTrackCaption(n, fileName);
  Log(n, 0, str::Format(str::_log_s_MP3FileName, {fileName}));
  if (shortened) {
    Log(n, 0, str::Format(str::_log_s_NameShortened, {fileName}));
  }

  TCrc32Base *crc = Crc ? &Crc->Part(index) : nullptr;
  const std::optional<QString> commandLine = BuildCommandLine(&track, work.TempPath);
  if (!commandLine) {
    ReadTrackForCrc(index);
    EndTrackProgress(index);
    return;
  }
  {
    TEncoderRun run;
    try {
      // Every track reads from its own first frame, on streams of its own.
      work.Input = std::make_unique<TTrackInput>(*WaveStreamManager, TrackAudio(*CueSheet, index));
      QFile::remove(work.TempPath);
      const std::optional<int> exitCode = RunEncoder(work, *commandLine, crc, run);
      if (!exitCode) {
        // Not started: no state, no end line; its frames still belong to the image's CRC.
        if (!isInterruptionRequested() && crc != nullptr) {
          work.Input->ReadRest(crc, false);
        }
      } else {
        int exit = *exitCode;
        if (!isInterruptionRequested() && !FinishTrackRead(work, crc, run.Feeder->AudioEnded())) {
          exit = -1;
        }
        if (exit == 0 && QFileInfo(work.TempPath).size() <= 0) {
          // Exit code 0 and no file: nothing was made.
          Log(n, 0, str::_err_NoCreateMP3);
          exit = -1;
        }
        if (exit == 0) {
          exit = MakeFinalFile(n, track, work.Tagging, work.TempPath, mp3Path);
        }
        SetTrackResult(n, exit == 0);
        const QDateTime end = QDateTime::currentDateTime();
        Log(n, 0,
            str::Format(str::_log_sd_End,
                        {LogDateTimeText(end), LogElapsedSeconds(trackStart, end)}));
      }
    } catch (const TError &e) {
      SetTrackResult(n, false);
      Log(n, 0, e.Message);
    } catch (const std::exception &e) {
      SetTrackResult(n, false);
      Log(n, 0, QString::fromLocal8Bit(e.what()));
    }
    QFile::remove(work.TempPath);
  }
  work.Input.reset();
  if (!work.StdErrText.isEmpty()) {
    LogEncoderErrors(n, work.StdErrText);
  }
  EndTrackProgress(index);
}

void CopyProcess::ReadTrackForCrc(int index) {
  if (!Crc) {
    return;
  }
  try {
    TTrackInput input(*WaveStreamManager, TrackAudio(*CueSheet, index));
    input.ReadRest(&Crc->Part(index), false);
  } catch (const std::exception &) {
    // A track that cannot be read adds nothing; its own run would have said why.
  }
}

int CopyProcess::MakeFinalFile(int trackNo, const TCueTrack &track, bool tagging,
                               const QString &tempPath, const QString &mp3Path) {
  if (!tagging) {
    try {
      PlaceMP3File(tempPath, mp3Path);
      return 0;
    } catch (const TError &) {
      Log(trackNo, 0, str::_err_CreateMP3File);
      return -1;
    }
  }
  const std::unique_ptr<TID3Tag> tagObject = MakeTrackID3Tag(ID3TagList, *CueSheet, track);
  const TID3Tag &tag = *tagObject;
  switch (MakeMP3File(tag, tempPath, mp3Path)) {
  case TMP3FileResult::Tagged:
    LogID3Tag(trackNo, tag);
    return 0;
  case TMP3FileResult::Untagged:
    Log(trackNo, 0, str::_err_MargeTagToMP3);
    return 0;
  case TMP3FileResult::Failed:
    break;
  }
  Log(trackNo, 0, str::_err_MargeTagToMP3);
  Log(trackNo, 0, str::_err_CreateMP3File);
  return -1;
}

bool CopyProcess::FinishTrackRead(TTrackWork &work, TCrc32Base *crc, bool audioEnded) {
  const std::uint32_t missing = work.Input->ReadRest(crc, audioEnded);
  if (missing == 0) {
    return true;
  }
  Log(work.TrackNo, 0, str::Format(str::_err_d_AudioDataShort, {missing}));
  return false;
}

void CopyProcess::CheckCRC() {
  if (!Crc) {
    return;
  }
  const QString mode = Crc->Mode() == TCrc32EAC::ModeZeroSkipLR  ? str::_log_CueFileInfoCRCModeZSLR
                       : Crc->Mode() == TCrc32EAC::ModeZeroSkipL ? str::_log_CueFileInfoCRCModeZSL
                                                                 : str::_log_CueFileInfoCRCModeNORM;
  QString caption;
  {
    TSettingsReadGuard guard(Settings().Lock());
    caption = Settings().CRCCaption;
  }
  std::uint32_t ripCrc = 0;
  const std::uint32_t value = Crc->GetValue();
  if (!FindRipLogCRC(CueSheet->CueFileName, caption, ripCrc)) {
    Log(0, 0,
        str::Format(str::_log_sds_CueFileInfoCRC_Check,
                    {str::_log_CueFileInfoCRC_CheckUK, value, mode}));
  } else if (ripCrc == value) {
    Log(0, 0,
        str::Format(str::_log_sds_CueFileInfoCRC_Check,
                    {str::_log_CueFileInfoCRC_CheckOK, value, mode}));
  } else {
    // Both values, so the user can compare them with the rip log without opening it.
    Log(0, 0,
        str::Format(str::_log_sXXs_CueFileInfoCRC_Mismatch,
                    {str::_log_CueFileInfoCRC_CheckNG, value, ripCrc, mode}));
    order_->Send(runLane_, [this] { Receiver->AddSheetOutcome(FileNode, SheetOutcomeCrcMismatch); });
  }
}

QString CopyProcess::MakeMP3Path(const TCueTrack &track, bool *shortened) {
  return TrackMP3Path(*CueSheet, track, TargetDir, PathIsTaken, shortened);
}

QString CopyProcess::ChooseEncoderOptions(const TCueTrack &track) {
  return ::ChooseEncoderOptions(*CueSheet, track, ACCList,
                                [this](int n, const QString &text) { Log(n, 0, text); });
}

std::optional<QString> CopyProcess::BuildCommandLine(const TCueTrack *track,
                                                     const QString &outputPath) {
  return BuildEncoderCommandLine(CueSheet, track, ACCList, outputPath,
                                 [this](int n, const QString &text) { Log(n, 0, text); });
}

void CopyProcess::Log(int trackNo, int category, const QString &text) {
  order_->Send(trackNo == 0 ? runLane_ : base_ + trackNo, [this, trackNo, category, text] {
    Receiver->AddLog(FileNode, trackNo, category, text);
  });
}

void CopyProcess::SetTrackResult(int trackNo, bool success) {
  order_->Send(base_ + trackNo,
               [this, trackNo, success] { Receiver->SetTrackResult(FileNode, trackNo, success); });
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
    TLogHandle node = Receiver->AddLog(FileNode, trackNo, 0, str::_log_Lame_StdErr);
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
  bool logTags;
  {
    TSettingsReadGuard guard(Settings().Lock());
    logTags = Settings().LogID3Tag;
  }
  const QString heading = str::Format(str::_log_d_CreateID3Tag, {tag.Count()});
  QStringList frames;
  if (logTags) {
    for (int i = 0; i < tag.Count(); ++i) {
      frames.append(ID3TagFrameLogLine(tag.Frame(i)));
    }
  }
  order_->Send(base_ + trackNo, [this, trackNo, heading, frames] {
    TLogHandle node = Receiver->AddLog(FileNode, trackNo, 0, heading);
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
