// Text progress bars, redrawn only when a percentage changes.
#include "cli/cliprogress.h"

#include "messages/format.h"
#include "messages/str.h"

#include <algorithm>
#include <unistd.h>

namespace {

// A zero or negative range gives 0 rather than dividing by it. Otherwise the result is clamped to
// 0..100, so 150 of 600 frames gives 25 and an overshoot shows 100.
int Percent(std::int64_t pos, std::int64_t range) {
  if (range <= 0) {
    return 0;
  }
  return static_cast<int>(std::clamp<std::int64_t>(pos * 100 / range, 0, 100));
}

// Twenty cells with integer division: 37% fills 7 with '#' and leaves 13 as '-'.
QByteArray Bar(int percent) {
  constexpr int width = 20;
  const int filled = percent * width / 100;
  return QByteArray(filled, '#') + QByteArray(width - filled, '-');
}

} // namespace

// Only a terminal enables the bars. When disabled, Draw and Hide do nothing.
TCliProgress::TCliProgress(std::FILE *out) : out_(out), enabled_(isatty(fileno(out)) != 0) {}

void TCliProgress::Open(int trackCount, std::int64_t wholeFrames) {
  open_ = true;
  trackCount_ = trackCount;
  whole_ = wholeFrames;
  wholePos_ = 0;
  inWork_.clear();
  trackIndex_ = 0;
  // Clearing shown_ makes the track bar start at 0% for track 1 until a track begins.
  shown_ = {};
}

void TCliProgress::BeginTrack(int trackIndex, std::int64_t trackFrames) {
  inWork_[trackIndex] = TTrackBar{trackFrames, 0};
  Draw();
}

void TCliProgress::Advance(int trackIndex, int frames) {
  wholePos_ += frames;
  const auto track = inWork_.find(trackIndex);
  if (track != inWork_.end()) {
    track->second.Done += frames;
  }
  Draw();
}

void TCliProgress::EndTrack(int trackIndex) {
  const auto track = inWork_.find(trackIndex);
  if (track == inWork_.end()) {
    return;
  }
  // When the last track in work ends, its bar stays on screen, so the line keeps showing it rather
  // than an older one.
  if (inWork_.size() == 1) {
    trackIndex_ = track->first;
    shown_ = track->second;
  }
  inWork_.erase(track);
  Draw();
}

void TCliProgress::Close() {
  Hide();
  open_ = false;
}

void TCliProgress::Hide() {
  if (enabled_ && drawn_) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    drawn_ = false;
  }
}

void TCliProgress::Show() {
  // Forgetting the last percentages makes the following Draw write the line even when nothing has
  // changed since Hide.
  lastTrackPercent_ = lastWholePercent_ = -1;
  Draw();
}

void TCliProgress::Draw() {
  if (!enabled_ || !open_) {
    return;
  }
  if (!inWork_.empty()) {
    trackIndex_ = inWork_.begin()->first;
    shown_ = inWork_.begin()->second;
  }
  const int t = Percent(shown_.Done, shown_.Frames);
  const int w = Percent(wholePos_, whole_);
  // A line is written only when a percentage has changed. "\r\033[K" then returns to the line
  // start and erases it before the text.
  if (drawn_ && t == lastTrackPercent_ && w == lastWholePercent_) {
    return;
  }
  lastTrackPercent_ = t;
  lastWholePercent_ = w;
  const QString text =
      str::Format(str::_fmt_sddsd_CliProgress, {QString::fromLatin1(Bar(t)), trackIndex_ + 1,
                                                trackCount_, QString::fromLatin1(Bar(w)), w});
  std::fprintf(out_, "\r\033[K%s", text.toUtf8().constData());
  std::fflush(out_);
  drawn_ = true;
}
