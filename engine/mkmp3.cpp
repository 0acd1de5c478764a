// The batch thread's body and the conversion of one cue sheet.
#include "engine/mkmp3.h"

#include "coordinator/acclist.h"
#include "cuesheet/cuesheet.h"
#include "engine/batchsetup.h"
#include "engine/conproc.h"
#include "engine/cuelist.h"
#include "engine/logtime.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/globaltaglist.h"
#include "naming/namingsettings.h"
#include "naming/outputdir.h"
#include "platform/handover.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <unistd.h>
#include <vector>

TMakeMP3::TMakeMP3(TWaveStreamManager *waveStreamManager, TEngineNotify *receiver)
    : WaveStreamManager(waveStreamManager), Receiver(receiver), order_(receiver) {
  if (WaveStreamManager == nullptr) {
    throw TError(str::_err_MakeNoWaveStreamManager);
  }
  HandOverOnFinish(*this);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TMakeMP3::~TMakeMP3() {
  JoinThread(*this);
}

void TMakeMP3::RequestBreak() {
  // Every sheet in work is told before this returns: a track that ends after the request was
  // made ends broken off, however long this thread takes to wake. A sheet started later sees
  // the interruption when it is added.
  requestInterruption();
  BreakSheets();
  BreakEvent.Set();
}

void TMakeMP3::RequestAbort() {
  {
    std::lock_guard<std::mutex> lock(copyLock_);
    aborted_ = true;
    for (const TSheetRun &run : running_) {
      run.Copy->RequestAbort();
    }
  }
  RequestBreak();
}

void TMakeMP3::run() {
  try {
    Execute();
  } catch (const TError &e) {
    SendNotify(Receiver, [&] { Receiver->ShowEngineError(e.Message); });
  } catch (const std::exception &e) {
    const QString message = QString::fromLocal8Bit(e.what());
    SendNotify(Receiver, [&] { Receiver->ShowEngineError(message); });
  }
  try {
    // The sheets still in work when something escaped the loop end before the batch does.
    WaitForAllSheets();
  } catch (...) {
    // Nothing may escape a thread body.
  }
}

void TMakeMP3::Execute() {
  if (Files.isEmpty()) {
    throw TError(str::_err_MakeNoFile);
  }
  if (!QFileInfo(InputHomeDir).isDir()) {
    throw TError(str::Format(str::_err_s_MakeNoHomeDir, {InputHomeDir}));
  }
  if (!QFileInfo(OutputHomeDir).isDir()) {
    throw TError(str::Format(str::_err_s_MakeNoOutputHomeDir, {OutputHomeDir}));
  }
  settings_ = ReadRunSettings(Settings());
  BuildID3TagList();
  BuildACCList();
  slots_.SetPlaces(ParallelTrackPlaces(settings_.ParallelTracks));
  QString outputHome = OutputHomeDir;
  while (outputHome.size() > 1 && (outputHome.endsWith(u'/') || outputHome.endsWith(u'\\'))) {
    outputHome.chop(1);
  }
  const QString inputHome =
      InputHomeDir.endsWith(QDir::separator()) ? InputHomeDir : InputHomeDir + QDir::separator();
  // Update mode: a sheet another run held is taken up again once the listing is through, when
  // that run has let it go meanwhile (it ended, or died); one it still holds stays its own.
  std::vector<TMakeMP3File> passedBy;
  for (const TMakeMP3File &file : Files) {
    if (!ConvertEntry(file, inputHome, outputHome, false)) {
      break;
    }
    if (lastPassedBy_) {
      passedBy.push_back(file);
    }
  }
  for (const TMakeMP3File &file : passedBy) {
    if (!ConvertEntry(file, inputHome, outputHome, true)) {
      break;
    }
  }
  WaitForAllSheets();
}

bool TMakeMP3::ConvertEntry(const TMakeMP3File &file, const QString &inputHome,
                            const QString &outputHome, bool again) {
  lastPassedBy_ = false;
  if (isInterruptionRequested()) {
    return false;
  }
  WaitForNextSheet();
  if (isInterruptionRequested()) {
    return false;
  }
  CurrentFileNode = file.Node;
  currentLane_ = order_.AddLanes(1);
  currentReport_ = TSheetReport();
  const QString relativeDir = QFileInfo(file.RelativePath).path() == QLatin1String(".")
                                  ? QString()
                                  : QFileInfo(file.RelativePath).path();
  const QString cuePath = inputHome + file.RelativePath;
  if (!QFileInfo(cuePath).isFile()) {
    SetFileState(FileStateMissing);
    order_.Close(currentLane_);
    return true;
  }
  SetFileState(FileStateConverting);
  takingUpAgain_ = again;
  try {
    ConvertCueSheet(cuePath, outputHome, relativeDir);
  } catch (const std::exception &e) {
    const TError *error = dynamic_cast<const TError *>(&e);
    LogSheet(error ? error->Message : QString::fromLocal8Bit(e.what()), TLogLineKind::Error);
    const QDateTime end = QDateTime::currentDateTime();
    LogSheet(
        str::Format(str::_log_sd_End, {LogDateTimeText(end), LogElapsedSeconds(StartTime, end)}));
    SendSheetReport();
    SetFileState(FileStateError);
  }
  order_.Close(currentLane_);
  return true;
}

void TMakeMP3::ConvertCueSheet(const QString &cuePath, const QString &outputHome,
                               const QString &relativeDir) {
  if (isInterruptionRequested()) {
    SetFileState(FileStateConverted);
    return;
  }
  StartTime = QDateTime::currentDateTime();
  LogSheet(str::Format(str::_log_s_Start, {LogDateTimeText(StartTime)}));
  LogSheet(str::Format(str::_log_s_OutputHomeDirectory, {outputHome}));

  auto sheetObject = std::make_unique<TCueSheet>(WaveStreamManager);
  TCueSheet &sheet = *sheetObject;
  sheet.OnMessage = [this](TCueSheet &sender, int trackNo, int kind, const QString &name,
                           const QString &value) {
    HandleCueMessage(sender, trackNo, kind, name, value);
  };
  sheet.MessageKinds = settings_.CueMessageKinds;
  if (const QString choice = CueSheetChoiceNote(cuePath); !choice.isEmpty())
    LogSheet(choice);
  sheet.LoadFromFile(cuePath);

  bool shortened = false;
  const QString dirName = CueOutputDirName(relativeDir, sheet, settings_, &shortened);
  LogSheet(str::Format(str::_log_s_OutputDirectory, {dirName}));
  if (!outputHome.isEmpty()) {
    currentReport_.OutputDir =
        dirName.isEmpty() ? outputHome : outputHome + QDir::separator() + dirName;
  }
  if (shortened) {
    LogSheet(str::Format(str::_log_s_NameShortened, {dirName}));
  }
  // Update mode works in the sheet's own directory, never in a numbered one.
  const TOutputDir outDir =
      names_.MakeDir(outputHome, dirName, !settings_.UpdateMode && settings_.AddSuffixOnExistDir);
  if (outDir.Created) {
    LogSheet(str::Format(str::_log_s_CreateDirectory, {outDir.Path}));
    currentReport_.OutputDir = outDir.Path;
  }
  std::shared_ptr<void> updateLock;
  if (settings_.UpdateMode) {
    TUpdateLocks::TTake take = updateLocks_.Take(outDir.Path);
    if (take.Busy) {
      // Another update run works in this folder: what it examines and makes is its own.
      LogSheet(str::Format(str::_log_s_UpdateSheetPassedBy, {outDir.Path}));
      lastPassedBy_ = true;
      currentReport_.PassedBy = true;
      const QDateTime end = QDateTime::currentDateTime();
      LogSheet(
          str::Format(str::_log_sd_End, {LogDateTimeText(end), LogElapsedSeconds(StartTime, end)}));
      SendSheetReport();
      SetFileState(FileStateConverted);
      return;
    }
    updateLock = std::move(take.Hold);
    if (takingUpAgain_) {
      LogSheet(str::_log_UpdateSheetTakenUpAgain);
    }
  }

  TSheetRun run;
  run.UpdateLock = std::move(updateLock);
  run.OutDir = outDir.Path;
  run.MadeDir = outDir.Created;
  run.Node = CurrentFileNode;
  run.StartTime = StartTime;
  run.Sheet = std::move(sheetObject);
  // Not under copyLock_: taking lanes may wait for a report on its way to the receiver's thread,
  // which may itself be waiting for copyLock_ in RequestAbort.
  run.Copy = std::make_unique<CopyProcess>(TSheetInputs{&sheet, CurrentFileNode, outDir.Path},
                                           TBatchShared{settings_, ACCList.get(), ID3TagList.get(),
                                                        *WaveStreamManager, Receiver, order_,
                                                        slots_, names_, &Faults});
  run.EndLane = order_.AddLanes(1);
  run.ReportedOutputDir = currentReport_.OutputDir;
  std::lock_guard<std::mutex> lock(copyLock_);
  if (aborted_) {
    run.Copy->RequestAbort();
  } else if (isInterruptionRequested()) {
    run.Copy->RequestBreak();
  }
  running_.push_back(std::move(run));
}

void TMakeMP3::WaitForNextSheet() {
  while (!running_.empty()) {
    if (running_.front().Copy->EndedEvent.IsSet()) {
      EndFirstSheet();
      continue;
    }
    CopyProcess &last = *running_.back().Copy;
    int woken;
    if (slots_.Places() <= 1) {
      woken = WaitForAny({running_.front().Copy->EndedEvent, BreakEvent});
    } else if (!last.TracksStartedEvent.IsSet()) {
      woken = WaitForAny({running_.front().Copy->EndedEvent, BreakEvent, last.TracksStartedEvent});
    } else if (!slots_.Free.IsSet()) {
      woken = WaitForAny({running_.front().Copy->EndedEvent, BreakEvent, slots_.Free});
    } else {
      return;
    }
    if (woken == 1) {
      BreakSheets();
      return;
    }
  }
}

void TMakeMP3::WaitForAllSheets() {
  while (!running_.empty()) {
    if (WaitForAny({running_.front().Copy->EndedEvent, BreakEvent}) != 0) {
      BreakSheets();
      JoinThread(*running_.front().Copy);
    }
    EndFirstSheet();
  }
}

void TMakeMP3::BreakSheets() {
  std::lock_guard<std::mutex> lock(copyLock_);
  for (const TSheetRun &run : running_) {
    run.Copy->RequestBreak();
  }
}

void TMakeMP3::EndFirstSheet() {
  TSheetRun &run = running_.front();
  JoinThread(*run.Copy);
  // A sheet that placed nothing (broken off, or every track failed) leaves no empty folder of
  // its own making, which would push the next run to a numbered one. rmdir takes only an empty
  // folder, so a file that another run put there meanwhile keeps it; a sheet of this batch still
  // in work that writes there (output folders without numbers) keeps it too.
  const bool shared =
      std::any_of(std::next(running_.begin()), running_.end(),
                  [&](const TSheetRun &other) { return other.OutDir == run.OutDir; });
  if (run.MadeDir && !shared)
    ::rmdir(QFile::encodeName(run.OutDir).constData());
  const QDateTime end = QDateTime::currentDateTime();
  AddLogOn(
      run.EndLane, run.Node, 0, 0,
      str::Format(str::_log_sd_End, {LogDateTimeText(end), LogElapsedSeconds(run.StartTime, end)}));
  TSheetReport report = run.Copy->Report();
  report.OutputDir = run.ReportedOutputDir;
  order_.Send(run.EndLane,
              [this, node = run.Node, report] { Receiver->SetSheetReport(node, report); });
  SetFileStateOn(run.EndLane, run.Node, FileStateConverted);
  // Every sheet before has ended the same way, so closing this lane delivers all it held; the
  // thread and the sheet its reports point to may go.
  order_.Close(run.EndLane);
  TSheetRun ended;
  {
    std::lock_guard<std::mutex> lock(copyLock_);
    ended = std::move(running_.front());
    running_.pop_front();
  }
}

void TMakeMP3::HandleCueMessage(TCueSheet &, int trackNo, int kind, const QString &name,
                                const QString &value) {
  const TCueReportLine line = CueReportLine(kind, name, value);
  AddLog(trackNo, line.Category, line.Text, line.Kind);
}

void TMakeMP3::BuildID3TagList() {
  ID3TagList = ReadBatchID3TagList();
}

void TMakeMP3::BuildACCList() {
  ACCList = ReadBatchACCList();
}

void TMakeMP3::AddLog(int trackNo, int category, const QString &text, TLogLineKind kind) {
  AddLogOn(currentLane_, CurrentFileNode, trackNo, category, text, kind);
}

void TMakeMP3::SendSheetReport() {
  order_.Send(currentLane_, [this, node = CurrentFileNode, report = currentReport_] {
    Receiver->SetSheetReport(node, report);
  });
}

void TMakeMP3::SetFileState(int state) {
  SetFileStateOn(currentLane_, CurrentFileNode, state);
}

void TMakeMP3::AddLogOn(int lane, TLogHandle node, int trackNo, int category, const QString &text,
                        TLogLineKind kind) {
  order_.Send(lane, [this, node, trackNo, category, text, kind] {
    Receiver->AddLog(node, trackNo, category, text, kind);
  });
}

void TMakeMP3::SetFileStateOn(int lane, TLogHandle node, int state) {
  order_.Send(lane, [this, node, state] { Receiver->SetFileState(node, state); });
}
