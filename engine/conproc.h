// CopyProcess: the conversion thread of one cue sheet. For every track it names the MP3 file,
// chooses the encoder options, runs the encoder with the track's PCM, tags the result and
// reports every step; after the last track it checks the audio CRC against the ripper's log.
// Up to ParallelTracks tracks are in work at once, each on a thread of its own with its own
// input stream and encoder; their reports reach the receiver in the order of a run of one track
// at a time. In a batch the places and the report order are the batch's, shared with the sheets
// before and after this one.
#pragma once

#include "cuesheet/trackaudio.h"
#include "engine/notify.h"
#include "platform/event.h"
#include "platform/process.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TACCList;
class TCrc32Base;
class TReportOrder;
class TRunCrc;
class TCueSheet;
class TCueTrack;
class TID3Tag;
class TSimpleID3TagList;
class TStdPipe;
class TTrackSlots;
class TTrackInput;
class TTrackVerify;
class TWaveStreamManager;
class TWaveStreamWriteThread;

class CopyProcess final : public QThread {
public:
  // Starts running at once. cueSheet, the lists and the manager are not owned and must outlive
  // the thread; accList and id3TagList may be null. receiver gets every report. order and
  // trackSlots (not owned) are the batch's: the run takes its lanes from order at construction,
  // after every lane taken so far, and must live until order has delivered them.
  CopyProcess(TCueSheet *cueSheet, const TACCList *accList, const TSimpleID3TagList *id3TagList,
              TLogHandle fileNode, TWaveStreamManager *waveStreamManager, const QString &targetDir,
              TEngineNotify *receiver, TReportOrder *order, TTrackSlots *trackSlots);
  // Waits for the thread.
  ~CopyProcess() override;

  // Sets the termination flag and signals BreakEvent: every track in work stops (its encoder
  // ends by itself once its input is closed, or is ended after a few seconds) and no further
  // track starts.
  void RequestBreak();
  // A break that does not wait for the encoder: it is ended at once. Nothing of the track in work
  // reaches a final name either way.
  void RequestAbort();

  // Signalled as the body's very last act, so that the batch thread can wait for the end of this
  // thread together with its own break.
  TEvent EndedEvent{TEvent::ManualReset};
  // Signalled once no further track of this run will start (every track has started, a break
  // came, or the run failed), so that the batch may go on with the next sheet.
  TEvent TracksStartedEvent{TEvent::ManualReset};

  // The track's MP3 path, its encoder options and the encoder's command line (exposed for the
  // tests of the naming and option rules).
  QString MakeMP3Path(const TCueTrack &track, bool *shortened = nullptr);
  QString ChooseEncoderOptions(const TCueTrack &track);
  std::optional<QString> BuildCommandLine(const TCueTrack *track, const QString &outputPath);

protected:
  void run() override;

private:
  // One track's encoder run: the process, its pipes and the three threads that serve it. The
  // threads stay until the track is finished.
  struct TEncoderRun {
    TProcess Process;
    int Handles[6] = {-1, -1, -1, -1, -1, -1};
    std::unique_ptr<TWaveStreamWriteThread> Feeder;
    std::unique_ptr<TStdPipe> StdOutReader;
    std::unique_ptr<TStdPipe> StdErrReader;
    ~TEncoderRun();
  };

  // What belongs to one track in work.
  struct TTrackWork {
    int Index = 0;   // 0-based position in the sheet
    int TrackNo = 0; // Index + 1, the log's track number
    QString TempPath;
    bool Tagging = false;
    QByteArray StdErrText; // the encoder's standard error
    std::unique_ptr<TTrackInput> Input;
  };

  void Execute();
  // Starts the tracks in order, each once a place is free; returns when every track started has
  // ended. Tracks not started (after a break) have their reports closed.
  void RunTracks(bool tagging);
  void ConvertTrack(TTrackWork &work);
  // The final MP3 file from the encoder's output at tempPath, tagged or not: the exit code, -1
  // when no complete file could be placed under mp3Path.
  int MakeFinalFile(int trackNo, const TCueTrack &track, bool tagging, const QString &tempPath,
                    const QString &mp3Path);
  // Reads what the track's feeder left unread through its CRC part (crc may be null: no CRC), so
  // that every frame of the image reaches the CRC; true when nothing of the track is missing
  // from the audio. A track whose audio ended before the frame count the plug-in announced
  // (audioEnded: the feeder's reads fell short) gets a line with the frames missing.
  bool FinishTrackRead(TTrackWork &work, TCrc32Base *crc, bool audioEnded);
  // Reads a track that is not encoded through its CRC part, so the image's CRC stays whole.
  void ReadTrackForCrc(int index);
  void CheckCRC();
  // What a track's frames go through as they are read: its part of the image's CRC and its
  // checksums for the check against the rip log; null when neither is kept.
  TCrc32Base *TrackCrc(int index);
  // Under the track, after its end line: what was compared with the rip log.
  void LogTrackCheck(int trackNo, int index);
  // The hook where the sheet's outcome learns that tracks differ from the rip log: such a sheet
  // counts like one whose CRC differs. Called once after the last track.
  void SheetOutcomeHookTrackMismatch();

  bool StartEncoder(const QString &commandLine, int trackNo, TEncoderRun &run);
  // The encoder's exit code (-1 for a failure of ours), or none when it could not be started.
  std::optional<int> RunEncoder(TTrackWork &work, const QString &commandLine, TCrc32Base *crc,
                                TEncoderRun &run);

  // The notifications. The log and the track states go through the report order (the track's
  // lane, or the run's for track 0). The progress window opens and closes in that order too; a
  // track's progress goes out at once while the window is open, and is held until it opens
  // while an earlier sheet's window is still open.
  void Log(int trackNo, int category, const QString &text);
  void SetTrackResult(int trackNo, bool success);
  void SetTrackCaption(int trackNo, const QString &fileName);
  void LogEncoderErrors(int trackNo, const QByteArray &stdErrText);
  void LogID3Tag(int trackNo, const TID3Tag &tag);
  void OpenProgress();
  void ShowTrackProgress(int trackIndex);
  void AdvanceProgress(int trackIndex, int frames);
  void EndTrackProgress(int trackIndex);
  void CloseProgress();
  // Keeps a progress report while the window is not open yet; false once it is.
  bool HoldProgress(int kind, int trackIndex, std::int64_t value);

  QString TargetDir;
  TEvent BreakEvent{TEvent::ManualReset};
  TEvent AbortEvent{TEvent::ManualReset};
  TCueSheet *CueSheet;
  TLogHandle FileNode;
  TWaveStreamManager *WaveStreamManager;
  const TSimpleID3TagList *ID3TagList;
  const TACCList *ACCList;
  std::unique_ptr<TRunCrc> Crc;
  std::unique_ptr<TTrackVerify> Verify; // the check of each track against the rip log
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
  // The threads of the tracks in work (and of those ended, until the run ends), for a break.
  std::mutex workLock_;
  std::vector<std::unique_ptr<QThread>> workers_;
  // The private directory of the encoder's output (it never writes under a final name), removed
  // with everything in it when the run ends.
  std::unique_ptr<QTemporaryDir> tempDir_;
};
