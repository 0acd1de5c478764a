// The conversion run of one cue sheet: the thread body, the track loop and its notifications.
#include "engine/conproc.h"

#include "coordinator/acclist.h"
#include "crc/riplog.h"
#include "cuesheet/cuesheet.h"
#include "engine/encodercmd.h"
#include "engine/logtime.h"
#include "engine/runcrc.h"
#include "engine/runstreams.h"
#include "engine/stdpipe.h"
#include "engine/trackoutput.h"
#include "engine/trackread.h"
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
#include <unistd.h>

CopyProcess::CopyProcess(TCueSheet *cueSheet, const TACCList *accList,
                         const TSimpleID3TagList *id3TagList, TLogHandle fileNode,
                         TWaveStreamManager *waveStreamManager, const QString &targetDir,
                         TEngineNotify *receiver)
    : TargetDir(targetDir), CueSheet(cueSheet), FileNode(fileNode),
      WaveStreamManager(waveStreamManager), ID3TagList(id3TagList), ACCList(accList),
      Receiver(receiver) {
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
  EndedEvent.Set();
}

void CopyProcess::Execute() {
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
    const QString tempPath = tempDir_->path() + QDir::separator() +
                             str::Format(QStringLiteral("%u"), {static_cast<unsigned>(gettid())});
    streams_ = std::make_unique<TRunStreams>(*WaveStreamManager);
    streams_->OpenAll(*CueSheet);
    for (int i = 0; i < CueSheet->Count(); ++i) {
      if (isInterruptionRequested()) {
        break;
      }
      ConvertTrack(i, tempPath, tagging);
    }
    CheckCRC();
  } catch (const TError &e) {
    Log(0, 0, e.Message);
  } catch (const std::exception &e) {
    Log(0, 0, QString::fromLocal8Bit(e.what()));
  }
  CloseProgress();
  streams_.reset();
  tempDir_.reset();
}

void CopyProcess::ConvertTrack(int index, const QString &tempPath, bool tagging) {
  const int n = index + 1;
  const TCueTrack &track = CueSheet->Items(index);
  const QDateTime trackStart = QDateTime::currentDateTime();
  Log(n, 0, str::Format(str::_log_s_Start, {LogDateTimeText(trackStart)}));
  CurrentTrackIndex = index;
  ShowTrackProgress();

  bool shortened = false;
  const QString mp3Path = MakeMP3Path(track, &shortened);
  const QString fileName = QFileInfo(mp3Path).fileName();
  SetTrackCaption(n, fileName);
  Log(n, 0, str::Format(str::_log_s_MP3FileName, {fileName}));
  if (shortened) {
    Log(n, 0, str::Format(str::_log_s_NameShortened, {fileName}));
  }

  // Every track starts at its own first frame, whatever the tracks before it left unread.
  const TFeedPieces pieces = streams_->Pieces(TrackAudio(*CueSheet, index));
  const TFeedPiece &first = pieces.front();
  TCrc32Base *crc = Crc ? &Crc->Part(index) : nullptr;
  const bool positioned =
      first.Stream != nullptr && PositionStream(*first.Stream, first.FirstFrame);

  const std::optional<QString> commandLine = BuildCommandLine(&track, tempPath);
  if (!commandLine) {
    if (positioned && crc != nullptr) {
      ReadPiecesThrough(pieces, crc);
    }
    return;
  }
  TEncoderRun run;
  try {
    if (!positioned) {
      throw TError(str::Format(str::_err_d_WSSeekError, {first.FirstFrame}));
    }
    QFile::remove(tempPath);
    const std::optional<int> exitCode = RunEncoder(n, *commandLine, pieces, crc, run);
    if (!exitCode) {
      // Not started: no state, no end line; its frames still belong to the image's CRC.
      if (!isInterruptionRequested() && crc != nullptr) {
        ReadPiecesThrough(pieces, crc);
      }
    } else {
      int exit = *exitCode;
      if (!isInterruptionRequested() &&
          !FinishTrackRead(n, pieces, crc, run.Feeder->AudioEnded())) {
        exit = -1;
      }
      if (exit == 0 && QFileInfo(tempPath).size() <= 0) {
        // Exit code 0 and no file: nothing was made.
        Log(n, 0, str::_err_NoCreateMP3);
        exit = -1;
      }
      if (exit == 0) {
        exit = MakeFinalFile(n, track, tagging, tempPath, mp3Path);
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
  QFile::remove(tempPath);
  if (!StdErrText.isEmpty()) {
    LogEncoderErrors(n);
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

bool CopyProcess::FinishTrackRead(int trackNo, const TFeedPieces &pieces, TCrc32Base *crc,
                                  bool audioEnded) {
  // Without a CRC the frames left unread are not needed: the next track seeks past them.
  if (crc == nullptr && !audioEnded) {
    return true;
  }
  // What the feeder left, before reading it again moves the streams on.
  const TPiecesLeft left = PiecesLeft(pieces);
  if (ReadPiecesThrough(pieces, crc) && !audioEnded) {
    return true;
  }
  const TPiecesLeft after = PiecesLeft(pieces);
  if (left.Frames == 0 || (after.Frames > 0 && after.PastAnnounced)) {
    // A range beyond the frames the plug-in announced: the feeder's range rule has decided.
    return true;
  }
  // A feeder whose read fell short cut the encoder's input, whatever a second read gets.
  Log(trackNo, 0,
      str::Format(str::_err_d_AudioDataShort, {audioEnded ? left.Frames : after.Frames}));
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
  QString verdict;
  if (FindRipLogCRC(CueSheet->CueFileName, caption, ripCrc)) {
    verdict = ripCrc == value ? str::_log_CueFileInfoCRC_CheckOK : str::_log_CueFileInfoCRC_CheckNG;
  } else {
    verdict = str::_log_CueFileInfoCRC_CheckUK;
  }
  Log(0, 0, str::Format(str::_log_sds_CueFileInfoCRC_Check, {verdict, value, mode}));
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

TLogHandle CopyProcess::Log(int trackNo, int category, const QString &text) {
  TLogHandle node = nullptr;
  SendNotify(Receiver, [&] { node = Receiver->AddLog(FileNode, trackNo, category, text); });
  return node;
}

void CopyProcess::SetTrackResult(int trackNo, bool success) {
  SendNotify(Receiver, [&] { Receiver->SetTrackResult(FileNode, trackNo, success); });
}

void CopyProcess::SetTrackCaption(int trackNo, const QString &fileName) {
  if (fileName.isEmpty()) {
    return;
  }
  SendNotify(Receiver, [&] { Receiver->SetTrackCaption(FileNode, trackNo, fileName); });
}

void CopyProcess::LogEncoderErrors(int trackNo) {
  QString text = QString::fromLocal8Bit(StdErrText);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  SendNotify(Receiver, [&] {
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
  SendNotify(Receiver, [&] {
    TLogHandle node = Receiver->AddLog(FileNode, trackNo, 0,
                                       str::Format(str::_log_d_CreateID3Tag, {tag.Count()}));
    bool logTags;
    {
      TSettingsReadGuard guard(Settings().Lock());
      logTags = Settings().LogID3Tag;
    }
    if (!logTags || node == nullptr) {
      return;
    }
    for (int i = 0; i < tag.Count(); ++i) {
      Receiver->AddLogDetail(node, ID3TagFrameLogLine(tag.Frame(i)));
    }
  });
}

void CopyProcess::OpenProgress() {
  SendNotify(Receiver, [&] { Receiver->OpenProgress(*CueSheet); });
  progressOpen_ = true;
}

void CopyProcess::ShowTrackProgress() {
  const std::uint32_t frames = CueSheet->Items(CurrentTrackIndex).Length();
  SendNotify(Receiver, [&] { Receiver->ShowTrackProgress(CurrentTrackIndex, frames); });
}

void CopyProcess::AdvanceProgress(int frames) {
  if (frames == 0) {
    return;
  }
  SendNotify(Receiver, [&] { Receiver->AdvanceProgress(frames); });
}

void CopyProcess::CloseProgress() {
  if (!progressOpen_) {
    return;
  }
  progressOpen_ = false;
  SendNotify(Receiver, [&] { Receiver->CloseProgress(); });
}
