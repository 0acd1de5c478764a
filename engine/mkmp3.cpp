// The batch thread's body and the conversion of one cue sheet.
#include "engine/mkmp3.h"

#include "coordinator/acclist.h"
#include "cuesheet/cuesheet.h"
#include "engine/batchsetup.h"
#include "engine/conproc.h"
#include "engine/logtime.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/globaltaglist.h"
#include "naming/namingsettings.h"
#include "naming/outputdir.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

TMakeMP3::TMakeMP3(TWaveStreamManager *waveStreamManager, TEngineNotify *receiver)
    : WaveStreamManager(waveStreamManager), Receiver(receiver) {
  if (WaveStreamManager == nullptr) {
    throw TError(str::_err_MakeNoWaveStreamManager);
  }
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TMakeMP3::~TMakeMP3() {
  wait();
}

void TMakeMP3::RequestBreak() {
  requestInterruption();
  BreakEvent.Set();
}

void TMakeMP3::RequestAbort() {
  {
    std::lock_guard<std::mutex> lock(copyLock_);
    aborted_ = true;
    if (copy_ != nullptr) {
      copy_->RequestAbort();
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
  BuildID3TagList();
  BuildACCList();
  QString outputHome = OutputHomeDir;
  while (outputHome.size() > 1 && (outputHome.endsWith(u'/') || outputHome.endsWith(u'\\'))) {
    outputHome.chop(1);
  }
  const QString inputHome =
      InputHomeDir.endsWith(QDir::separator()) ? InputHomeDir : InputHomeDir + QDir::separator();
  for (const TMakeMP3File &file : Files) {
    if (isInterruptionRequested()) {
      break;
    }
    CurrentFileNode = file.Node;
    const QString relativeDir = QFileInfo(file.RelativePath).path() == QLatin1String(".")
                                    ? QString()
                                    : QFileInfo(file.RelativePath).path();
    const QString cuePath = inputHome + file.RelativePath;
    if (!QFileInfo(cuePath).isFile()) {
      SetFileState(FileStateMissing);
      continue;
    }
    SetFileState(FileStateConverting);
    try {
      ConvertCueSheet(cuePath, outputHome, relativeDir);
      SetFileState(FileStateConverted);
    } catch (const std::exception &e) {
      const TError *error = dynamic_cast<const TError *>(&e);
      AddLog(0, 0, error ? error->Message : QString::fromLocal8Bit(e.what()));
      const QDateTime end = QDateTime::currentDateTime();
      AddLog(
          0, 0,
          str::Format(str::_log_sd_End, {LogDateTimeText(end), LogElapsedSeconds(StartTime, end)}));
      SetFileState(FileStateError);
    }
  }
}

void TMakeMP3::ConvertCueSheet(const QString &cuePath, const QString &outputHome,
                               const QString &relativeDir) {
  if (isInterruptionRequested()) {
    return;
  }
  StartTime = QDateTime::currentDateTime();
  AddLog(0, 0, str::Format(str::_log_s_Start, {LogDateTimeText(StartTime)}));
  AddLog(0, 0, str::Format(str::_log_s_OutputHomeDirectory, {outputHome}));

  TCueSheet sheet(WaveStreamManager);
  sheet.OnMessage = [this](TCueSheet &sender, int trackNo, int kind, const QString &name,
                           const QString &value) {
    HandleCueMessage(sender, trackNo, kind, name, value);
  };
  sheet.MessageKinds = ReadCueMessageKinds();
  sheet.LoadFromFile(cuePath);

  bool shortened = false;
  const QString dirName = CueOutputDirName(relativeDir, sheet, &shortened);
  AddLog(0, 0, str::Format(str::_log_s_OutputDirectory, {dirName}));
  if (shortened) {
    AddLog(0, 0, str::Format(str::_log_s_NameShortened, {dirName}));
  }
  const TOutputDir outDir = MakeOutputDir(outputHome, dirName, ReadAddSuffixOnExistDir(Settings()));
  if (outDir.Created) {
    AddLog(0, 0, str::Format(str::_log_s_CreateDirectory, {outDir.Path}));
  }

  {
    CopyProcess copy(&sheet, ACCList.get(), ID3TagList.get(), CurrentFileNode, WaveStreamManager,
                     outDir.Path, Receiver);
    {
      std::lock_guard<std::mutex> lock(copyLock_);
      copy_ = &copy;
      if (aborted_) {
        copy.RequestAbort();
      }
    }
    if (WaitForAny({copy.EndedEvent, BreakEvent}) != 0) {
      copy.RequestBreak();
    }
    copy.wait();
    std::lock_guard<std::mutex> lock(copyLock_);
    copy_ = nullptr;
  }
  const QDateTime end = QDateTime::currentDateTime();
  AddLog(0, 0,
         str::Format(str::_log_sd_End, {LogDateTimeText(end), LogElapsedSeconds(StartTime, end)}));
}

void TMakeMP3::HandleCueMessage(TCueSheet &, int trackNo, int kind, const QString &name,
                                const QString &value) {
  const TCueReportLine line = CueReportLine(kind, name, value);
  AddLog(trackNo, line.Category, line.Text);
}

void TMakeMP3::BuildID3TagList() {
  ID3TagList = ReadBatchID3TagList();
}

void TMakeMP3::BuildACCList() {
  ACCList = ReadBatchACCList();
}

void TMakeMP3::AddLog(int trackNo, int category, const QString &text) {
  SendNotify(Receiver, [&] { Receiver->AddLog(CurrentFileNode, trackNo, category, text); });
}

void TMakeMP3::SetFileState(int state) {
  SendNotify(Receiver, [&] { Receiver->SetFileState(CurrentFileNode, state); });
}
