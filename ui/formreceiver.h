// TFormMainReceiver: the main window's side of the engine's reports. Log lines and states go
// into the window's log tree (which FFileList shows); the progress operations open, drive and
// close the cue sheet information window; an engine error shows the standard error box.
#pragma once

#include "engine/notify.h"

#include <QHash>
#include <QPointer>

class TDlgCueInfo;
class TLogNode;
class TFormMain;

class TFormMainReceiver final : public TEngineNotify {
public:
  explicit TFormMainReceiver(TFormMain &form);
  ~TFormMainReceiver() override;

  TLogHandle AddLog(TLogHandle fileNode, int trackNo, int category, const QString &text) override;
  TLogHandle AddLogDetail(TLogHandle line, const QString &text) override;
  void SetFileState(TLogHandle fileNode, int state) override;
  void SetTrackResult(TLogHandle fileNode, int trackNo, TEngineTrackState state) override;
  void SetTrackCaption(TLogHandle fileNode, int trackNo, const QString &fileName) override;
  void AddSheetOutcome(TLogHandle fileNode, int outcome) override;
  void OpenProgress(const TCueSheet &sheet) override;
  void ShowTrackProgress(int trackIndex, std::uint32_t trackFrames) override;
  void AdvanceProgress(int trackIndex, int frames) override;
  void EndTrackProgress(int trackIndex) override;
  void CloseProgress() override;
  void ShowEngineError(const QString &message) override;

  // The progress window while a cue sheet is converted, else null.
  TDlgCueInfo *ProgressDialog() const { return progress_; }

  // A run begins: what was learnt of the sheets of the run before is forgotten.
  void BeginRun();
  // The user broke the run: sheets whose tracks did not all end were broken off.
  void NoteBreak() { breakRequested_ = true; }

private:
  TFormMain &form_;
  TDlgCueInfo *progress_ = nullptr;
  // The entry being converted (the last one given state 7), whose progress window opens next,
  // and the track count of every entry whose progress window opened.
  TLogNode *currentFile_ = nullptr;
  QHash<const TLogNode *, int> trackCounts_;
  bool breakRequested_ = false;
};
