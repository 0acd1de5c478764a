// TSheetReports: the reports of one cue sheet's run on their way to the receiver. The run takes
// trackCount + 2 lanes of the batch's report order: the first for the run's lines before the
// tracks, one per track, and the last for the run's lines after the tracks, so the receiver gets
// everything in the order of a run of one track at a time, whatever order the tracks end in.
// Progress reports go out at once while the sheet's progress is open, and are held (summed where
// they can be) until it opens while an earlier sheet's progress is still open. Any thread may
// report; the sheet's report (TSheetReport) is kept under a lock of its own.
#pragma once

#include "engine/notify.h"
#include "engine/sheetreport.h"
#include "engine/trackjob.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TCueSheet;
class TID3Tag;
class TReportOrder;

class TSheetReports final : public TTrackReports {
public:
  // logTagFrames: LogID3Tag lists every frame under its heading (LogID3Tag of the settings).
  TSheetReports(TEngineNotify *receiver, TReportOrder &order, TLogHandle fileNode,
                const TCueSheet &sheet, bool logTagFrames);

  // TTrackReports. Track 0 is the run's own lane: the one before the tracks until BeginTracks,
  // the one after them from then on.
  void Log(int trackNo, int category, const QString &text, TLogLineKind kind) override;
  void SetTrackResult(int trackNo, TEngineTrackState state) override;
  void SetTrackCaption(int trackNo, const QString &fileName) override;
  void LogEncoderErrors(int trackNo, const QByteArray &stdErrText) override;
  void LogID3Tag(int trackNo, const TID3Tag &tag) override;
  void ShowTrackProgress(int trackIndex) override;
  void AdvanceProgress(int trackIndex, int frames) override;
  void EndTrackProgress(int trackIndex) override;

  // A line with one detail line below it.
  void LogWithDetail(int trackNo, const QString &text, const QString &detail);
  // A finding about the sheet's audio (TSheetOutcome flags), on the run's lane.
  void AddSheetOutcome(int outcome);
  // Changes the sheet's report under its lock; Report gives a copy.
  void ChangeReport(const std::function<void(TSheetReport &report)> &change);
  TSheetReport Report() const;

  // The sheet's progress opens and closes on the run's lane.
  void OpenProgress();
  void CloseProgress();

  // The run's lines before the tracks are complete: their lane closes, and the run's own lines
  // go to the lane after the tracks.
  void BeginTracks();
  // Track trackNo has nothing more to report: its lane closes.
  void CloseTrack(int trackNo);
  // No track has anything more to report: every lane before the run's last closes.
  void EndTracks();
  // Every lane closes, the run's last: nothing more of this run is reported.
  void CloseAll();

private:
  // Keeps a progress report while the progress is not open yet; false once it is.
  bool HoldProgress(int kind, int trackIndex, std::int64_t value);
  int LaneOf(int trackNo) const { return trackNo == 0 ? runLane_ : base_ + trackNo; }

  TEngineNotify *receiver_;
  TReportOrder &order_;
  TLogHandle fileNode_;
  const TCueSheet &sheet_;
  const bool logTagFrames_;
  const int trackCount_;
  int base_ = 0;
  int runLane_ = 0;
  bool progressOpen_ = false;
  struct THeldProgress {
    int Kind;
    int TrackIndex;
    std::int64_t Value;
  };
  std::mutex progressLock_; // around progressShown_ and progressHeld_
  bool progressShown_ = false;
  std::vector<THeldProgress> progressHeld_;
  mutable std::mutex reportLock_;
  TSheetReport report_;
};
