// CopyProcess: the conversion thread of one cue sheet. Track by track it names the MP3 file,
// chooses the encoder options, runs the encoder with the track's PCM, tags the result and
// reports every step; after the last track it checks the audio CRC against the ripper's log.
#pragma once

#include "engine/notify.h"
#include "engine/trackread.h"
#include "platform/event.h"
#include "platform/process.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <cstdint>
#include <memory>
#include <optional>

class TACCList;
class TCrc32Base;
class TRunCrc;
class TRunStreams;
class TCueSheet;
class TCueTrack;
class TID3Tag;
class TSimpleID3TagList;
class TStdPipe;
class TWaveInputStream;
class TWaveStreamManager;
class TWaveStreamWriteThread;

class CopyProcess final : public QThread {
public:
  // Starts running at once. cueSheet, the lists and the manager are not owned and must outlive
  // the thread; accList and id3TagList may be null. receiver gets every report.
  CopyProcess(TCueSheet *cueSheet, const TACCList *accList, const TSimpleID3TagList *id3TagList,
              TLogHandle fileNode, TWaveStreamManager *waveStreamManager, const QString &targetDir,
              TEngineNotify *receiver);
  // Waits for the thread.
  ~CopyProcess() override;

  // Sets the termination flag and signals BreakEvent: the track in work stops (its encoder ends
  // by itself once its input is closed, or is ended after a few seconds) and no further track
  // starts.
  void RequestBreak();
  // A break that does not wait for the encoder: it is ended at once. Nothing of the track in work
  // reaches a final name either way.
  void RequestAbort();

  // Signalled as the body's very last act, so that the batch thread can wait for the end of this
  // thread together with its own break.
  TEvent EndedEvent{TEvent::ManualReset};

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

  void Execute();
  void ConvertTrack(int index, const QString &tempPath, bool tagging);
  // The final MP3 file from the encoder's output at tempPath, tagged or not: the exit code, -1
  // when no complete file could be placed under mp3Path.
  int MakeFinalFile(int trackNo, const TCueTrack &track, bool tagging, const QString &tempPath,
                    const QString &mp3Path);
  // Reads what the track's feeder left unread through its CRC part (crc may be null: no CRC), so
  // that every frame of the image reaches the CRC; true when nothing of the track is missing
  // from the audio. A track whose audio ended before the frame count the plug-in announced
  // (audioEnded: the feeder's reads fell short) gets a line with the frames missing, also when
  // reading again gets them: the encoder has had its input cut short.
  bool FinishTrackRead(int trackNo, const TFeedPieces &pieces, TCrc32Base *crc, bool audioEnded);
  void CheckCRC();

  bool StartEncoder(const QString &commandLine, int trackNo, TEncoderRun &run);
  // The encoder's exit code (-1 for a failure of ours), or none when it could not be started.
  std::optional<int> RunEncoder(int trackNo, const QString &commandLine, const TFeedPieces &pieces,
                                TCrc32Base *crc, TEncoderRun &run);
  void AppendEncoderOutput(const char *bytes, int count);

  // The notifications, each one blocking call into the receiver's thread.
  TLogHandle Log(int trackNo, int category, const QString &text);
  void SetTrackResult(int trackNo, bool success);
  void SetTrackCaption(int trackNo, const QString &fileName);
  void LogEncoderErrors(int trackNo);
  void LogID3Tag(int trackNo, const TID3Tag &tag);
  void OpenProgress();
  void ShowTrackProgress();
  void AdvanceProgress(int frames);
  void CloseProgress();

  QString TargetDir;
  TEvent BreakEvent{TEvent::ManualReset};
  TEvent AbortEvent{TEvent::ManualReset};
  TCueSheet *CueSheet;
  int CurrentTrackIndex = 0;
  TLogHandle FileNode;
  TWaveStreamManager *WaveStreamManager;
  const TSimpleID3TagList *ID3TagList;
  const TACCList *ACCList;
  QByteArray StdErrText;
  std::unique_ptr<TRunCrc> Crc;
  TEngineNotify *Receiver;
  bool progressOpen_ = false;
  std::unique_ptr<TRunStreams> streams_;
  // The private directory of the encoder's output (it never writes under a final name), removed
  // with everything in it when the run ends.
  std::unique_ptr<QTemporaryDir> tempDir_;
};
