// TSheetGain: the ReplayGain state of one cue sheet's run. Every track job gets a loudness meter;
// a track's values go into its own tag, and with album values on, a track's final file waits
// until every track of the sheet has ended, so the album's values (all tracks measured as one)
// can go into every file. A track that fails, is skipped or is broken off leaves the album values
// out of every file of the sheet, and says why.
#pragma once

#include "loudness/replaygain.h"

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TID3Tag;
class TLoudnessMeter;

// ReplayGain and ReplayGainTruePeak, as the batch read them.
struct TReplayGainSettings {
  TReplayGainMode Mode = TReplayGainMode::Off;
  bool TruePeak = false;
};

class TSheetGain {
public:
  TSheetGain(int trackCount, const TReplayGainSettings &settings);
  ~TSheetGain();

  TReplayGainMode Mode() const { return settings_.Mode; }
  bool WaitsForAlbum() const { return settings_.Mode == TReplayGainMode::Album; }

  // The meter to hand track index's PCM to; null when ReplayGain is off.
  TLoudnessMeter *Meter(int index);
  // Track index has ended: made when its audio is complete and its file is about to be made.
  // Each track ends once; later calls for it are ignored.
  void TrackEnded(int index, bool made);
  // The run was broken off: tracks that never start will not end, so nobody waits any longer.
  void Break();
  // With album values on: blocks until every track has ended or the run was broken off. At once
  // otherwise.
  void WaitForAlbum();

  // Adds the ReplayGain frames of track index to its tag: the track's values when it was
  // measured, and the album's when they are known. Returns the reason (for the track's log) when
  // the track's own values are left out, else an empty text.
  QString AddFrames(TID3Tag &tag, int index);
  // The line for the sheet's node once every track has ended: the album's values or why they are
  // left out; empty when album values are off.
  QString AlbumLogLine();

private:
  std::optional<TReplayGainValues> AlbumLocked(QString *reason);

  TReplayGainSettings settings_;
  std::vector<std::unique_ptr<TLoudnessMeter>> meters_;
  std::vector<int> ended_; // 0 not yet, 1 made, -1 failed
  int endedCount_ = 0;
  bool broken_ = false;
  bool albumDone_ = false;
  std::optional<TReplayGainValues> album_;
  QString albumReason_;
  std::mutex lock_;
  std::condition_variable changed_;
};
