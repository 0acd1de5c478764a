// TLogTreeReceiver: the engine's reports as both front ends keep them: the lines and states in a
// log tree, and per cue sheet what became of it (its tracks' ends, its error lines, the tracks
// that left encoder output, the engine's report) for the summaries, all as data. The main window
// and quarrow-cli derive from it and add what they show; an override calls the base first.
#pragma once

#include "engine/notify.h"
#include "log/logtree.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <cstdint>

class TLogTreeReceiver : public TEngineNotify {
public:
  // tree is not owned; it must outlive this object, and is only touched once reports arrive.
  explicit TLogTreeReceiver(TLogTree &tree) : tree_(tree) {}

  TLogHandle AddLog(TLogHandle fileNode, int trackNo, int category, const QString &text,
                    TLogLineKind kind) override;
  TLogHandle AddLogDetail(TLogHandle line, const QString &text) override;
  void SetFileState(TLogHandle fileNode, int state) override;
  void SetTrackResult(TLogHandle fileNode, int trackNo, TEngineTrackState state) override;
  void SetTrackCaption(TLogHandle fileNode, int trackNo, const QString &fileName) override;
  void AddSheetOutcome(TLogHandle fileNode, int outcome) override;
  void SetSheetReport(TLogHandle fileNode, const TSheetReport &report) override;
  // Notes the tracks of the sheet being converted.
  void OpenProgress(const TCueSheet &sheet) override;

  struct TSheetRecord {
    int TrackCount = -1;              // -1 until the conversion reached the audio
    QList<std::uint32_t> TrackFrames; // each track's frames, in track order
    std::uint32_t SampleRate = 44100; // the rate those frames count at
    QSet<int> Succeeded;
    QSet<int> Failed;
    QSet<int> Broken;              // ended by a break: neither made nor failed
    QStringList Errors;            // the error lines directly under the information node
    QSet<int> EncoderOutputTracks; // tracks whose encoder output is in the log
    TSheetReport Report;           // empty until the engine sent it
  };
  // What became of a cue sheet in this run; null for one that was not visited.
  const TSheetRecord *Record(const TLogNode *fileNode) const;

  // A run begins: what was learnt of the sheets of an earlier run is forgotten.
  void BeginRun();

protected:
  // The entry being converted (the last one set converting), whose progress opens next.
  TLogNode *CurrentFile() const { return currentFile_; }

private:
  TLogTree &tree_;
  TLogNode *currentFile_ = nullptr;
  QHash<const TLogNode *, TSheetRecord> records_;
};
