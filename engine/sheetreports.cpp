// The reports of one cue sheet's run; see sheetreports.h.
#include "engine/sheetreports.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "engine/reportorder.h"
#include "engine/trackoutput.h"
#include "id3/id3tag.h"
#include "messages/format.h"
#include "messages/str.h"

#include <limits>

namespace {
// Kinds of held progress report, kept in THeldProgress::Kind and replayed by OpenProgress in the
// order they were held.
enum : int { HeldShow, HeldAdvance, HeldEnd };
} // namespace

TSheetReports::TSheetReports(TEngineNotify *receiver, TReportOrder &order, TLogHandle fileNode,
                             const TCueSheet &sheet, bool logTagFrames)
    : receiver_(receiver), order_(order), fileNode_(fileNode), sheet_(sheet),
      logTagFrames_(logTagFrames), trackCount_(sheet.Count()) {
  // With 10 tracks there are lanes base_ to base_+11: base_ is the run's lane before the tracks,
  // track n is on base_+n, and base_+11 is the run's lane after the tracks. runLane_ starts on the
  // first.
  base_ = order_.AddLanes(trackCount_ + 2);
  runLane_ = base_;
}

void TSheetReports::Log(int trackNo, int category, const QString &text, TLogLineKind kind) {
  // The lambda holds copies of the arguments because the report order decides when it runs; it
  // also holds this, so the object must outlive every report it sends.
  order_.Send(LaneOf(trackNo), [this, trackNo, category, text, kind] {
    receiver_->AddLog(fileNode_, trackNo, category, text, kind);
  });
}

void TSheetReports::LogWithDetail(int trackNo, const QString &text, const QString &detail) {
  order_.Send(LaneOf(trackNo), [this, trackNo, text, detail] {
    // The detail line is added only when the receiver returns a node for the line.
    if (TLogHandle node = receiver_->AddLog(fileNode_, trackNo, 0, text, TLogLineKind::Info)) {
      receiver_->AddLogDetail(node, detail);
    }
  });
}

void TSheetReports::SetTrackResult(int trackNo, TEngineTrackState state) {
  // Track results and captions always go to the track's own lane base_ + trackNo, not through
  // LaneOf.
  order_.Send(base_ + trackNo,
              [this, trackNo, state] { receiver_->SetTrackResult(fileNode_, trackNo, state); });
}

void TSheetReports::SetTrackCaption(int trackNo, const QString &fileName) {
  // An empty file name sends nothing, so the track keeps whatever caption it had.
  if (fileName.isEmpty()) {
    return;
  }
  order_.Send(base_ + trackNo, [this, trackNo, fileName] {
    receiver_->SetTrackCaption(fileNode_, trackNo, fileName);
  });
}

void TSheetReports::LogEncoderErrors(int trackNo, const QByteArray &stdErrText) {
  QString text = QString::fromLocal8Bit(stdErrText);
  // CRLF is replaced first, then any lone CR, so "a\r\nb\rc" becomes three lines; empty lines are
  // dropped by the split below.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  order_.Send(base_ + trackNo, [this, trackNo, text] {
    TLogHandle node = receiver_->AddLog(fileNode_, trackNo, 0, str::_log_Lame_StdErr,
                                        TLogLineKind::EncoderOutput);
    if (node == nullptr) {
      return;
    }
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
      receiver_->AddLogDetail(node, line);
    }
  });
}

void TSheetReports::LogID3Tag(int trackNo, const TID3Tag &tag) {
  // An empty tag logs nothing, not even the heading.
  if (tag.Count() == 0) {
    return;
  }
  const QString heading = str::Format(str::_log_d_CreateID3Tag, {tag.Count()});
  QStringList frames;
  if (logTagFrames_) {
    for (int i = 0; i < tag.Count(); ++i) {
      frames.append(ID3TagFrameLogLine(tag.Frame(i)));
    }
  }
  // Date notes are always logged, after the heading and beside it rather than under it. Frame
  // lines go under the heading only with logTagFrames_, and they are dropped if the receiver gives
  // no node.
  const QStringList notes = ID3TagDateKeptLines(tag);
  order_.Send(base_ + trackNo, [this, trackNo, heading, frames, notes] {
    TLogHandle node = receiver_->AddLog(fileNode_, trackNo, 0, heading, TLogLineKind::Info);
    for (const QString &note : notes) {
      receiver_->AddLog(fileNode_, trackNo, 0, note, TLogLineKind::Info);
    }
    if (node == nullptr) {
      return;
    }
    for (const QString &frame : frames) {
      receiver_->AddLogDetail(node, frame);
    }
  });
}

void TSheetReports::AddSheetOutcome(int outcome) {
  order_.Send(runLane_, [this, outcome] { receiver_->AddSheetOutcome(fileNode_, outcome); });
}

void TSheetReports::ChangeReport(const std::function<void(TSheetReport &report)> &change) {
  // change runs while reportLock_ is held, so it must not call Report or ChangeReport: std::mutex
  // is not recursive.
  std::lock_guard<std::mutex> lock(reportLock_);
  change(report_);
}

TSheetReport TSheetReports::Report() const {
  std::lock_guard<std::mutex> lock(reportLock_);
  return report_;
}

void TSheetReports::OpenProgress() {
  // The receiver opens the progress when the run's lane reaches this report. Held reports are
  // taken out and progressShown_ is set under progressLock_ in one step, so from then on every
  // report goes out directly and none is held and then lost.
  order_.Send(runLane_, [this] {
    receiver_->OpenProgress(sheet_);
    std::vector<THeldProgress> held;
    {
      std::lock_guard<std::mutex> lock(progressLock_);
      progressShown_ = true;
      held.swap(progressHeld_);
    }
    // Still inside this call, so no report sent meanwhile can overtake them.
    for (const THeldProgress &h : held) {
      switch (h.Kind) {
      case HeldShow:
        receiver_->ShowTrackProgress(h.TrackIndex, static_cast<std::uint32_t>(h.Value));
        break;
      case HeldAdvance:
        receiver_->AdvanceProgress(h.TrackIndex, static_cast<int>(h.Value));
        break;
      default:
        receiver_->EndTrackProgress(h.TrackIndex);
        break;
      }
    }
  });
  // progressOpen_ is set at once on the calling thread, not when the lambda runs; it only lets
  // CloseProgress send its report.
  progressOpen_ = true;
}

void TSheetReports::CloseProgress() {
  // Without an OpenProgress, or on a second call, nothing is sent.
  if (!progressOpen_) {
    return;
  }
  progressOpen_ = false;
  order_.Send(runLane_, [this] { receiver_->CloseProgress(); });
}

bool TSheetReports::HoldProgress(int kind, int trackIndex, std::int64_t value) {
  std::lock_guard<std::mutex> lock(progressLock_);
  if (progressShown_) {
    return false;
  }
  // Consecutive advances of the same track merge while the sum fits an int, since the replay casts
  // Value to int. Example: a held advance of 3 for track 2 plus 5 for track 2 gives one entry of
  // 8. An advance for track 3, or any other kind, starts a new entry.
  if (kind == HeldAdvance && !progressHeld_.empty() && progressHeld_.back().Kind == HeldAdvance &&
      progressHeld_.back().TrackIndex == trackIndex &&
      progressHeld_.back().Value + value <= std::numeric_limits<int>::max()) {
    progressHeld_.back().Value += value;
  } else {
    progressHeld_.push_back({kind, trackIndex, value});
  }
  return true;
}

void TSheetReports::ShowTrackProgress(int trackIndex) {
  // The track's frame count from its audio segments is cast to 32 bits, the width the receiver
  // takes.
  const auto frames = static_cast<std::uint32_t>(TrackFrameCount(TrackAudio(sheet_, trackIndex)));
  if (!HoldProgress(HeldShow, trackIndex, frames)) {
    SendNotify(receiver_, [&] { receiver_->ShowTrackProgress(trackIndex, frames); });
  }
}

void TSheetReports::AdvanceProgress(int trackIndex, int frames) {
  // A zero-frame advance is dropped before it could be held or sent.
  if (frames == 0 || HoldProgress(HeldAdvance, trackIndex, frames)) {
    return;
  }
  SendNotify(receiver_, [&] { receiver_->AdvanceProgress(trackIndex, frames); });
}

void TSheetReports::EndTrackProgress(int trackIndex) {
  if (!HoldProgress(HeldEnd, trackIndex, 0)) {
    SendNotify(receiver_, [&] { receiver_->EndTrackProgress(trackIndex); });
  }
}

void TSheetReports::BeginTracks() {
  // The lane before the tracks closes, and from now on track 0's lines go to the last lane.
  order_.Close(base_);
  runLane_ = base_ + trackCount_ + 1;
}

void TSheetReports::CloseTrack(int trackNo) {
  order_.Close(base_ + trackNo);
}

void TSheetReports::EndTracks() {
  // This closes the first lane and every track lane, and leaves only the run's last lane open.
  BeginTracks();
  for (int trackNo = 1; trackNo <= trackCount_; ++trackNo) {
    CloseTrack(trackNo);
  }
}

void TSheetReports::CloseAll() {
  // The bound is inclusive, so the last lane base_ + trackCount_ + 1 closes too.
  for (int lane = base_; lane <= base_ + trackCount_ + 1; ++lane) {
    order_.Close(lane);
  }
}
