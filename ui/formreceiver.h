// TFormMainReceiver: the main window's side of the engine's reports. Log lines and states go
// into the window's log tree (which FFileList shows); the progress operations open, drive and
// close the cue sheet information window; an engine error shows the standard error box.
#pragma once

#include "frontend/treereceiver.h"

#include <QPointer>

class TDlgCueInfo;
class TLogNode;
class TFormMain;

class TFormMainReceiver final : public TLogTreeReceiver {
public:
  explicit TFormMainReceiver(TFormMain &form);
  ~TFormMainReceiver() override;

  void SetFileState(TLogHandle fileNode, int state) override;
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
  bool breakRequested_ = false;
};
