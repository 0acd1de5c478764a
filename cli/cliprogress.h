// The progress bars of the command-line front end: the track and the cue sheet, drawn on one
// line of standard error when that is a terminal. With several tracks in work the track bar is
// the lowest-numbered one's; the sheet's bar counts the frames of all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

class TCliProgress {
public:
  explicit TCliProgress(std::FILE *out);

  bool Enabled() const { return enabled_; }
  void Open(int trackCount, std::int64_t wholeFrames);
  void BeginTrack(int trackIndex, std::int64_t trackFrames);
  void Advance(int trackIndex, int frames);
  void EndTrack(int trackIndex);
  void Close();
  // Removes the bar so a log line can be printed, and puts it back afterwards.
  void Hide();
  void Show();

private:
  void Draw();

  std::FILE *out_;
  bool enabled_;
  bool open_ = false;
  bool drawn_ = false;
  int trackCount_ = 0;
  struct TTrackBar {
    std::int64_t Frames = 0, Done = 0;
  };
  std::map<int, TTrackBar> inWork_;
  // The track shown: the lowest in work, or the last one when none is.
  int trackIndex_ = 0;
  TTrackBar shown_;
  std::int64_t whole_ = 0, wholePos_ = 0;
  int lastTrackPercent_ = -1, lastWholePercent_ = -1;
};
