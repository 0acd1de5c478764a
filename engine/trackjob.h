// TTrackJob: one track of a conversion run, from its name to its final file. The job owns
// everything the track holds: its reserved name, its input streams, its encoder and pipes, the
// encoder's temporary output, its part of the run's CRC and the sinks that look at its PCM. It
// always ends in one state (made, kept, failed with its reason, broken off, or not encoded) with
// all of that released, whatever fails on the way, an exception included.
#pragma once

#include "engine/encoderprocess.h"
#include "engine/notify.h"
#include "engine/outputnames.h"
#include "id3/outputfile.h"
#include "plugins/pcmsink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TACCList;
class TCancelToken;
class TCrc32Base;
class TCueSheet;
class TCueTrack;
class TID3Tag;
class TRunCrc;
class TSheetFeatures;
class TSimpleID3TagList;
class TTrackInput;
class TWaveStreamManager;
struct TRunSettings;

// Where a job's reports go: the sheet's run, which keeps them in the order of a run of one track
// at a time. trackNo counts from 1; index from 0.
class TTrackReports {
public:
  virtual ~TTrackReports() = default;
  virtual void Log(int trackNo, int category, const QString &text, TLogLineKind kind) = 0;
  // A line directly under the track's node (the information node for 0).
  void LogInfo(int trackNo, const QString &text) { Log(trackNo, 0, text, TLogLineKind::Info); }
  void LogError(int trackNo, const QString &text) { Log(trackNo, 0, text, TLogLineKind::Error); }
  void LogLine(int trackNo, const TLogLine &line) { Log(trackNo, 0, line.Text, line.Kind); }
  virtual void SetTrackResult(int trackNo, TEngineTrackState state) = 0;
  virtual void SetTrackCaption(int trackNo, const QString &fileName) = 0;
  virtual void LogEncoderErrors(int trackNo, const QByteArray &stdErrText) = 0;
  virtual void LogID3Tag(int trackNo, const TID3Tag &tag) = 0;
  virtual void ShowTrackProgress(int trackIndex) = 0;
  virtual void AdvanceProgress(int trackIndex, int frames) = 0;
  virtual void EndTrackProgress(int trackIndex) = 0;
};

// Ways for the tests to make a step fail that cannot be made to fail from outside.
struct TTrackJobFaults {
  // Called as the track's name is chosen (it may throw).
  std::function<void(int trackNo)> OnNaming;
  // Called once the track has taken its place, before its job exists (it may throw).
  std::function<void(int trackNo)> OnPlaceTaken;
  // Called in place of starting a track's thread: false means the thread could not start.
  std::function<bool()> ThreadStarts;
};

// The message a track fails with for the exception being handled: a TError's own, else the
// internal-error line naming it. Only inside a catch block.
QString CurrentFailureMessage() noexcept;

// What the jobs of one sheet share, read-only (the names and reports are safe to share).
struct TSheetJobContext {
  const TRunSettings *Settings = nullptr;
  const TCueSheet *Sheet = nullptr;
  const TACCList *ACCList = nullptr;
  const TSimpleID3TagList *ID3TagList = nullptr;
  TWaveStreamManager *Manager = nullptr;
  QString TargetDir;
  QString TempDir;
  TOutputNames *Names = nullptr;
  const TCancelToken *Cancel = nullptr;
  TTrackReports *Reports = nullptr;
  TRunCrc *Crc = nullptr; // null: no CRC
  const TTrackJobFaults *Faults = nullptr;
  // The sheet's features (null: none), which the job calls at their points: what the track's
  // frames go through as they are read, whether its file stays, what its final file may replace
  // (a name that holds anything else at that moment fails the track), its tag's frames (a tag
  // of its own when the settings write none but a feature needs one), and after its end line.
  const TSheetFeatures *Features = nullptr;
};

class TTrackJob {
public:
  enum class TOutcome {
    Pending,    // not run yet
    Encoded,    // encoded and waiting for Finish (the final file is deferred)
    Made,       // the final file is in place
    Failed,     // Reason says why
    BrokenOff,  // a break or an abort ended it
    NotEncoded, // no encoder to run: the track was only read for the CRC
    Kept,       // update mode: the file made by an earlier run stays; read only for the CRC
  };

  TTrackJob(const TSheetJobContext &context, int index);
  ~TTrackJob();

  TTrackJob(const TTrackJob &) = delete;
  TTrackJob &operator=(const TTrackJob &) = delete;

  // A sink that sees the track's PCM (owned by the job).
  void AddSink(std::unique_ptr<TTrackPcmSink> sink);

  // With deferFinal, Run stops once the encoder's output is complete (outcome Encoded) and the
  // final file waits for Finish; the track's place may then go to another track meanwhile.
  void SetDeferFinal(bool deferFinal) { deferFinal_ = deferFinal; }

  // The track's first steps, on the sheet's thread so that tracks choose their names in track
  // order: its start line, its progress bar, its name. False when the track failed there (it
  // has then ended, with everything released). Never throws.
  bool Begin() noexcept;
  // The rest of the track, on its own thread. Never throws.
  void Run() noexcept;
  // The final file of an Encoded track, its result and end lines. Never throws.
  void Finish() noexcept;
  // Fails a track whose thread could not start: its result, the reason, and its end.
  void FailToStart() noexcept;

  int Index() const { return index_; }
  int TrackNo() const { return index_ + 1; }
  TOutcome Outcome() const { return outcome_; }
  const QString &Reason() const { return reason_; }
  // The track's file once it stands under its final name (made or kept); empty otherwise.
  const QString &FilePath() const { return filePath_; }

private:
  void Name();
  void Execute();
  void Encode(const QString &commandLine);
  // Runs step; what it throws fails the track.
  template <typename Step> void Guarded(Step step) noexcept;
  void MakeFinalFile();
  // Reads what the feeder left through the CRC part; true when no frame of the track is missing.
  bool FinishTrackRead(bool audioEnded);
  // The track's part of the image's CRC (and whatever else follows its frames), or null.
  TCrc32Base *Crc() const;
  // The track's part of the image's CRC alone, or null.
  TCrc32Base *ImageCrc() const;
  // Reads the track's frames into crc (may be null: nothing is read).
  void ReadTrackForCrc(TCrc32Base *crc);
  void LogEncoderEnd(const TEncoderEnd &end);
  void Fail(const QString &reason);
  // The state a job that did not make its file reports: broken off or failed.
  TEngineTrackState EndState() const;
  void EndLine();
  void Release() noexcept;

  const TSheetJobContext &ctx_;
  const int index_;
  const TCueTrack &track_;
  TOutcome outcome_ = TOutcome::Pending;
  QString reason_;
  bool deferFinal_ = false;
  bool resultSent_ = false;
  bool progressShown_ = false;
  QDateTime start_;
  TOutputNames::TTicket ticket_;
  QString filePath_;
  QString tempPath_;
  QByteArray stdErrText_;
  std::unique_ptr<TTrackInput> input_;
  std::vector<std::unique_ptr<TTrackPcmSink>> sinks_;
};
