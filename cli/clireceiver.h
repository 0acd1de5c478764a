// TCliReceiver: the command-line front end's side of the engine's notification protocol. It
// keeps the same log tree as the main window, prints every node as it is added (indented as in
// the tree, prefixed by its cue sheet and track node), drives the progress bars and records what
// the exit code needs.
#pragma once

#include "cli/cliprogress.h"
#include "cli/cliverbosity.h"
#include "engine/notify.h"
#include "log/logtree.h"

#include <QHash>
#include <QSet>
#include <cstdio>

class TCliReceiver : public TEngineNotify, private TLogTreeObserver {
public:
  TCliReceiver(std::FILE *out, std::FILE *err);
  ~TCliReceiver() override;

  TLogTree Tree;

  TLogHandle AddLog(TLogHandle fileNode, int trackNo, int category, const QString &text) override;
  TLogHandle AddLogDetail(TLogHandle line, const QString &text) override;
  void SetFileState(TLogHandle fileNode, int state) override;
  void SetTrackResult(TLogHandle fileNode, int trackNo, TEngineTrackState state) override;
  void SetTrackCaption(TLogHandle fileNode, int trackNo, const QString &fileName) override;
  void OpenProgress(const TCueSheet &sheet) override;
  void ShowTrackProgress(int trackIndex, std::uint32_t trackFrames) override;
  void AdvanceProgress(int trackIndex, int frames) override;
  void EndTrackProgress(int trackIndex) override;
  void CloseProgress() override;
  void ShowEngineError(const QString &message) override;

  // Prints a message of the front end itself on standard error.
  void PrintError(const QString &message);
  void PrintInfo(const QString &message);

  // True when every cue sheet of the tree ended converted and every one of its tracks was made.
  bool AllSucceeded() const;
  bool EngineErrorShown() const { return engineError_; }

  void SetVerbosity(TCliVerbosity verbosity) { verbosity_ = verbosity; }
  TCliVerbosity Verbosity() const { return verbosity_; }

  struct TFileResult {
    int TrackCount = -1;              // -1 until the conversion reached the audio
    QList<std::uint32_t> TrackFrames; // each track's frames, in track order
    std::uint32_t SampleRate = 44100; // the rate those frames count at
    QSet<int> Succeeded;
    QSet<int> Failed;
    QSet<int> Broken; // ended by a break: neither made nor failed
  };
  // What became of a cue sheet's tracks; null for one that was not visited.
  const TFileResult *FileResult(const TLogNode *fileNode) const;

private:
  void NodeAboutToBeInserted(TLogNode *, int) override {}
  void NodeInserted(TLogNode *node) override;
  void ChildrenAboutToBeRemoved(TLogNode *, int, int) override {}
  void ChildrenRemoved(TLogNode *) override {}
  void NodeChanged(TLogNode *) override {}

  std::FILE *out_;
  std::FILE *err_;
  TCliProgress progress_;
  TLogNode *currentFile_ = nullptr;
  QHash<TLogNode *, TFileResult> results_;
  bool engineError_ = false;
  TCliVerbosity verbosity_ = TCliVerbosity::Normal;
};
