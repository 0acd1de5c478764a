// One track from its name to its final file; see trackjob.h.
#include "engine/trackjob.h"

#include "crc/crc32.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "engine/canceltoken.h"
#include "engine/encodercmd.h"
#include "engine/logtime.h"
#include "engine/mpegaudio.h"
#include "engine/runcrc.h"
#include "engine/runsettings.h"
#include "engine/sheetfeature.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "engine/wavestream.h"
#include "id3/id3tag.h"
#include "id3/mp3file.h"
#include "id3/tagsettings.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>

namespace {

// How often a track takes the next numbered name when others keep taking the one it chose.
constexpr int kPlaceAttempts = 100;

// The encoder's input as the feeder's output.
class TEncoderInput final : public TWaveFeedOutput {
public:
  TEncoderInput(TEncoderProcess &encoder, const TCancelToken &cancel)
      : encoder_(encoder), cancel_(cancel) {}
  bool Write(const char *bytes, std::size_t count) override {
    return encoder_.Write(bytes, count) == TEncoderProcess::TWriteResult::Written;
  }
  bool StopRequested() override { return cancel_.IsBroken(); }

private:
  TEncoderProcess &encoder_;
  const TCancelToken &cancel_;
};

// The last line the encoder wrote to its standard error that says something.
QString LastErrorLine(const QByteArray &stdErrText) {
  QString text = QString::fromLocal8Bit(stdErrText);
  text.replace(u'\r', u'\n');
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
    const QString line = it->trimmed();
    if (!line.isEmpty()) {
      return line;
    }
  }
  return QString();
}

} // namespace

TTrackJob::TTrackJob(const TSheetJobContext &context, int index)
    : ctx_(context), index_(index), track_(context.Sheet->Items(index)) {}

TTrackJob::~TTrackJob() {
  Release();
}

void TTrackJob::AddSink(std::unique_ptr<TTrackPcmSink> sink) {
  sinks_.push_back(std::move(sink));
}

QString CurrentFailureMessage() noexcept {
  try {
    try {
      throw;
    } catch (const TError &e) {
      return e.Message;
    } catch (const std::exception &e) {
      return str::Format(str::_err_s_TrackInternalError, {QString::fromLocal8Bit(e.what())});
    } catch (...) {
      return str::Format(str::_err_s_TrackInternalError, {QStringLiteral("?")});
    }
  } catch (...) {
    // No memory even for the text: the message's own form, which needs none.
    return str::_err_s_TrackInternalError;
  }
}

template <typename Step> void TTrackJob::Guarded(Step step) noexcept {
  try {
    step();
  } catch (...) {
    Fail(CurrentFailureMessage());
  }
}

bool TTrackJob::Begin() noexcept {
  Guarded([this] { Name(); });
  if (outcome_ == TOutcome::Pending) {
    return true;
  }
  Release();
  return false;
}

void TTrackJob::Run() noexcept {
  if (outcome_ == TOutcome::Pending) {
    Guarded([this] { Execute(); });
  }
  if (outcome_ != TOutcome::Encoded) {
    Release();
    return;
  }
  // The encoder and the streams are done with; the output and the name wait for Finish.
  input_.reset();
  if (progressShown_) {
    progressShown_ = false;
    try {
      ctx_.Reports->EndTrackProgress(index_);
    } catch (...) {
      // No memory for the report: the bar stays, the track still ends.
    }
  }
}

void TTrackJob::Finish() noexcept {
  if (outcome_ == TOutcome::Encoded) {
    Guarded([this] {
      MakeFinalFile();
      EndLine();
    });
  }
  Release();
}

void TTrackJob::FailToStart() noexcept {
  Fail(str::_err_TrackThreadStart);
  Release();
}

TEngineTrackState TTrackJob::EndState() const {
  return outcome_ == TOutcome::BrokenOff ? TrackStateBroken : TrackStateFailed;
}

void TTrackJob::Fail(const QString &reason) {
  if (outcome_ != TOutcome::BrokenOff) {
    outcome_ = TOutcome::Failed;
  }
  reason_ = reason;
  try {
    if (!resultSent_) {
      resultSent_ = true;
      ctx_.Reports->SetTrackResult(TrackNo(), EndState());
    }
    ctx_.Reports->LogError(TrackNo(), reason);
  } catch (...) {
    // Out of memory even for the report: the state stays failed.
  }
}

void TTrackJob::Release() noexcept {
  try {
    input_.reset();
    if (!tempPath_.isEmpty()) {
      QFile::remove(tempPath_);
      tempPath_.clear();
    }
    if (ctx_.Names != nullptr) {
      ctx_.Names->Release(ticket_);
    }
    ticket_ = {};
    if (!stdErrText_.isEmpty()) {
      ctx_.Reports->LogEncoderErrors(TrackNo(), stdErrText_);
      stdErrText_.clear();
    }
    if (progressShown_) {
      progressShown_ = false;
      ctx_.Reports->EndTrackProgress(index_);
    }
  } catch (...) {
    // Nothing more can be said; what the job held is gone with it.
  }
}

void TTrackJob::EndLine() {
  const QDateTime end = QDateTime::currentDateTime();
  ctx_.Reports->LogInfo(TrackNo(), str::Format(str::_log_sd_End, {LogDateTimeText(end),
                                                                  LogElapsedSeconds(start_, end)}));
  if (ctx_.Features != nullptr) {
    ctx_.Features->AfterTrack(index_);
  }
}

void TTrackJob::Name() {
  const int n = TrackNo();
  start_ = QDateTime::currentDateTime();
  ctx_.Reports->LogInfo(n, str::Format(str::_log_s_Start, {LogDateTimeText(start_)}));
  progressShown_ = true;
  ctx_.Reports->ShowTrackProgress(index_);

  bool shortened = false;
  if (ctx_.Faults != nullptr && ctx_.Faults->OnNaming) {
    ctx_.Faults->OnNaming(n);
  }
  // Update mode looks for the track under its own name and makes it there, never numbered.
  const TPathTaken nothingTaken = [](const QString &) { return false; };
  ticket_ = ctx_.Names->Reserve([&](const TPathTaken &taken) {
    return TrackMP3Path(*ctx_.Settings, *ctx_.Sheet, track_, ctx_.TargetDir,
                        ctx_.Settings->UpdateMode ? nothingTaken : taken, &shortened);
  });
  const QString fileName = QFileInfo(ticket_.Path).fileName();
  ctx_.Reports->SetTrackCaption(n, fileName);
  ctx_.Reports->LogInfo(n, str::Format(str::_log_s_MP3FileName, {fileName}));
  if (shortened) {
    ctx_.Reports->LogInfo(n, str::Format(str::_log_s_NameShortened, {fileName}));
  }
}

void TTrackJob::Execute() {
  if (ctx_.Features != nullptr && ctx_.Features->KeepFile(index_, ticket_.Path)) {
    outcome_ = TOutcome::Kept;
    filePath_ = ticket_.Path;
    // The kept file was checked against the rip log when it was made; only the image's CRC
    // still needs the track's frames, so an up-to-date track reads no audio otherwise.
    ReadTrackForCrc(ImageCrc());
    resultSent_ = true;
    ctx_.Reports->SetTrackResult(TrackNo(), TrackStateSucceeded);
    EndLine();
    return;
  }
  tempPath_ = ctx_.TempDir + QDir::separator() + QString::number(TrackNo());
  const std::optional<QString> commandLine = BuildEncoderCommandLine(
      *ctx_.Settings, ctx_.Sheet, &track_, ctx_.ACCList, tempPath_,
      [this](int trackNo, const TLogLine &line) { ctx_.Reports->LogLine(trackNo, line); });
  if (!commandLine) {
    outcome_ = TOutcome::NotEncoded;
    ReadTrackForCrc(Crc());
    return;
  }
  Encode(*commandLine);
}

void TTrackJob::Encode(const QString &commandLine) {
  const int n = TrackNo();
  TCrc32Base *crc = Crc();
  // Every track reads from its own first frame, on streams of its own.
  input_ = std::make_unique<TTrackInput>(*ctx_.Manager, TrackAudio(*ctx_.Sheet, index_));
  QFile::remove(tempPath_);
  TEncoderProcess encoder(*ctx_.Cancel, ctx_.Settings->LameStallTime);
  if (!encoder.Start(commandLine)) {
    if (!ctx_.Cancel->IsBroken() && crc != nullptr) {
      input_->ReadRest(crc, false);
    }
    Fail(str::Format(str::_err_s_LameCmdErr, {commandLine}));
    return;
  }
  input_->ReadCrcOnlyPieces(crc);
  TEncoderInput output(encoder, *ctx_.Cancel);
  std::vector<TTrackPcmSink *> sinks;
  for (const std::unique_ptr<TTrackPcmSink> &sink : sinks_) {
    sinks.push_back(sink.get());
  }
  TFeedResult fed = FeedWaveStream(input_->FeedPieces(), crc, sinks, output, [this](int frames) {
    ctx_.Reports->AdvanceProgress(index_, frames);
  });
  const TEncoderEnd end = encoder.Finish();
  if (fed == TFeedResult::Complete && encoder.InputLeftUnread()) {
    // Everything fitted into the pipe, but the encoder ended without reading it.
    fed = TFeedResult::OutputClosed;
  }
  stdErrText_ = encoder.StdErrText();

  const bool broken = end.Broken || fed == TFeedResult::Stopped;
  int exitCode = -1;
  if (broken) {
    outcome_ = TOutcome::BrokenOff;
    reason_ = str::_log_Breaked;
    ctx_.Reports->LogInfo(n, str::_log_Breaked);
  } else if (end.Stalled) {
    reason_ = str::Format(str::_err_d_LameStalled, {ctx_.Settings->LameStallTime});
    ctx_.Reports->LogError(n, reason_);
  } else {
    exitCode = end.Exit.ExitCode();
    if (exitCode != 0) {
      LogEncoderEnd(end);
    } else if (fed == TFeedResult::OutputClosed) {
      // The encoder ended well without taking all of the track: whatever it wrote is not it.
      exitCode = -1;
      reason_ = str::_err_LameInputNotRead;
      ctx_.Reports->LogError(n, str::_err_LameInputNotRead);
    } else if (fed != TFeedResult::Complete && fed != TFeedResult::BeyondStream) {
      exitCode = -1;
      // When the audio ran short, the conversion says how many frames are missing instead.
      if (fed != TFeedResult::AudioEnded) {
        reason_ = str::_err_NoCreateMP3;
        ctx_.Reports->LogError(n, str::_err_NoCreateMP3);
      }
    }
  }
  if (!broken && !FinishTrackRead(fed == TFeedResult::AudioEnded)) {
    exitCode = -1;
  }
  if (exitCode == 0 && QFileInfo(tempPath_).size() <= 0) {
    // Exit code 0 and no file: nothing was made.
    reason_ = str::_err_NoCreateMP3;
    ctx_.Reports->LogError(n, str::_err_NoCreateMP3);
    exitCode = -1;
  } else if (exitCode == 0 && !FileStartsWithMpegAudio(tempPath_)) {
    reason_ = str::_err_LameOutputNotMP3;
    ctx_.Reports->LogError(n, reason_);
    exitCode = -1;
  }
  if (exitCode == 0) {
    if (deferFinal_) {
      outcome_ = TOutcome::Encoded;
      return;
    }
    MakeFinalFile();
  } else {
    if (outcome_ != TOutcome::BrokenOff) {
      outcome_ = TOutcome::Failed;
    }
    resultSent_ = true;
    ctx_.Reports->SetTrackResult(n, EndState());
  }
  EndLine();
}

void TTrackJob::LogEncoderEnd(const TEncoderEnd &end) {
  const int n = TrackNo();
  ctx_.Reports->LogError(n, str::_err_NoCreateMP3);
  reason_ = end.Exit.Signalled ? str::Format(str::_err_d_LameSignal, {end.Exit.Code})
                               : str::Format(str::_err_d_LameExitStatus, {end.Exit.Code});
  ctx_.Reports->LogError(n, reason_);
  const QString last = LastErrorLine(stdErrText_);
  if (!last.isEmpty()) {
    ctx_.Reports->LogError(n, str::Format(str::_err_s_LameLastError, {last}));
  }
}

void TTrackJob::MakeFinalFile() {
  const int n = TrackNo();
  // Update mode replaces only the file it examined under the track's name, or nothing when there
  // was none; it never takes another name.
  const bool update = ctx_.Settings->UpdateMode;
  TReplaceRule rule = !ctx_.Settings->FileNames.AddSuffixOnExistFile;
  if (update) {
    rule = ctx_.Features != nullptr ? ctx_.Features->ReplaceRule(index_) : TReplaceRule(false);
  }
  // Of several tracks replacing one name, the later in track order ends on top.
  ctx_.Names->WaitTurn(ticket_);
  std::unique_ptr<TID3Tag> tag;
  const bool tagging = ctx_.Settings->UseTagInfo;
  if (tagging) {
    tag = MakeTrackID3Tag(*ctx_.Settings, ctx_.ID3TagList, *ctx_.Sheet, track_);
  } else if (ctx_.Features != nullptr && ctx_.Features->NeedsTag()) {
    // No tag of the settings: the frames that follow stand in a tag of their own.
    // The defaults of TID3TagOptions: ID3v2.3, no padding, ISO-8859-1 unless a frame needs more.
    tag = std::make_unique<TID3Tag>(TID3TagOptions{});
  }
  if (tag && ctx_.Features != nullptr) {
    ctx_.Features->AddTagFrames(index_, *tag, tempPath_);
  }
  for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
    bool nameTaken = false;
    bool placed = false;
    if (!tag) {
      try {
        PlaceMP3File(tempPath_, ticket_.Path, rule);
        placed = true;
      } catch (const TNameTakenError &) {
        nameTaken = true;
      } catch (const TError &) {
        ctx_.Reports->LogError(n, str::_err_CreateMP3File);
      }
    } else {
      switch (MakeMP3File(*tag, tempPath_, ticket_.Path, rule)) {
      case TMP3FileResult::Tagged:
        if (tagging) {
          ctx_.Reports->LogID3Tag(n, *tag);
        }
        placed = true;
        break;
      case TMP3FileResult::Untagged:
        ctx_.Reports->LogError(n, str::_err_MargeTagToMP3);
        placed = true;
        break;
      case TMP3FileResult::NameTaken:
        nameTaken = true;
        break;
      case TMP3FileResult::Failed:
        ctx_.Reports->LogError(n, str::_err_MargeTagToMP3);
        ctx_.Reports->LogError(n, str::_err_CreateMP3File);
        break;
      }
    }
    if (placed) {
      outcome_ = TOutcome::Made;
      filePath_ = ticket_.Path;
      resultSent_ = true;
      ctx_.Reports->SetTrackResult(n, TrackStateSucceeded);
      return;
    }
    if (!nameTaken) {
      break;
    }
    if (update) {
      // What stands there now is not what was examined: it stays, and so does its name.
      reason_ = str::Format(str::_err_s_UpdateFileChanged, {QFileInfo(ticket_.Path).fileName()});
      ctx_.Reports->LogError(n, reason_);
      break;
    }
    // Someone outside this batch took the name since it was chosen: the next free one.
    TOutputNames::TTicket next = ctx_.Names->Reserve([&](const TPathTaken &taken) {
      return TrackMP3Path(*ctx_.Settings, *ctx_.Sheet, track_, ctx_.TargetDir, taken);
    });
    ctx_.Names->Release(ticket_);
    ticket_ = next;
    const QString fileName = QFileInfo(ticket_.Path).fileName();
    ctx_.Reports->SetTrackCaption(n, fileName);
    ctx_.Reports->LogInfo(n, str::Format(str::_log_s_MP3FileName, {fileName}));
  }
  outcome_ = TOutcome::Failed;
  if (reason_.isEmpty()) {
    reason_ = str::_err_CreateMP3File;
  }
  resultSent_ = true;
  ctx_.Reports->SetTrackResult(n, EndState());
}

TCrc32Base *TTrackJob::Crc() const {
  return ctx_.Features != nullptr ? ctx_.Features->TrackCrc(index_, ImageCrc()) : ImageCrc();
}

TCrc32Base *TTrackJob::ImageCrc() const {
  return ctx_.Crc != nullptr ? &ctx_.Crc->Part(index_) : nullptr;
}

bool TTrackJob::FinishTrackRead(bool audioEnded) {
  TCrc32Base *crc = Crc();
  const std::uint32_t missing = input_->ReadRest(crc, audioEnded);
  if (missing == 0) {
    return true;
  }
  reason_ = str::Format(str::_err_d_AudioDataShort, {missing});
  ctx_.Reports->LogError(TrackNo(), reason_);
  return false;
}

void TTrackJob::ReadTrackForCrc(TCrc32Base *crc) {
  if (crc == nullptr) {
    return;
  }
  try {
    TTrackInput input(*ctx_.Manager, TrackAudio(*ctx_.Sheet, index_));
    input.ReadRest(crc, false);
  } catch (const std::exception &) {
    // A track that cannot be read adds nothing; its own run would have said why.
  }
}
