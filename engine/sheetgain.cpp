// A sheet's ReplayGain: meters, the wait for the album and the tag frames; see sheetgain.h.
#include "engine/sheetgain.h"

#include "id3/id3tag.h"
#include "loudness/loudnessmeter.h"
#include "messages/format.h"
#include "messages/str.h"

#include <algorithm>

// ended_ gets max(trackCount, 0) slots, so a negative count gives an empty list. A sheet with zero
// tracks has endedCount_ 0 equal to size 0, so its album is due at once. Meters are made only when
// ReplayGain is on; with it off, meters_ stays empty and Meter is null for every index.
TSheetGain::TSheetGain(int trackCount, const TReplayGainSettings &settings)
    : settings_(settings), ended_(static_cast<std::size_t>(std::max(trackCount, 0)), 0) {
  if (settings_.Mode == TReplayGainMode::Off)
    return;
  for (int i = 0; i < trackCount; ++i)
    meters_.push_back(std::make_unique<TLoudnessMeter>(settings_.TruePeak));
}

TSheetGain::~TSheetGain() = default;

TLoudnessMeter *TSheetGain::Meter(int index) {
  if (index < 0 || index >= static_cast<int>(meters_.size()))
    return nullptr;
  return meters_[index].get();
}

// Out-of-range and already-ended indices return inside the lock, so endedCount_ counts each track
// at most once. The notify comes after the lock is released, so a woken waiter does not block on
// it.
void TSheetGain::TrackEnded(int index, bool made) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(ended_.size()) || ended_[index] != 0)
      return;
    ended_[index] = made ? 1 : -1;
    ++endedCount_;
  }
  changed_.notify_all();
}

// broken_ is set under the lock so the waiter's predicate cannot miss it between its check and its
// sleep.
void TSheetGain::Break() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    broken_ = true;
  }
  changed_.notify_all();
}

void TSheetGain::WaitForAlbum() {
  if (!WaitsForAlbum())
    return;
  std::unique_lock<std::mutex> guard(lock_);
  // The predicate is checked before sleeping and after every wakeup, so a call made after the last
  // track ended returns at once, and spurious wakeups are ignored.
  changed_.wait(guard,
                [this] { return broken_ || endedCount_ == static_cast<int>(ended_.size()); });
}

// The caller must hold lock_. The album is settled once, by the first call after every track ended
// or Break; later calls reuse album_ and albumReason_. Before that it returns nothing, and reason
// gets the still-empty albumReason_.
std::optional<TReplayGainValues> TSheetGain::AlbumLocked(QString *reason) {
  if (!albumDone_ && (broken_ || endedCount_ == static_cast<int>(ended_.size()))) {
    albumDone_ = true;
    std::vector<const TLoudnessMeter *> meters;
    // The loop stops at the first track that yields a reason. Example: track 1 made and track 2
    // failed gives the failed-track text for 2, and the meters list stays partial but is then
    // unused.
    for (std::size_t i = 0; i < ended_.size() && albumReason_.isEmpty(); ++i) {
      const int trackNo = static_cast<int>(i) + 1;
      // 0 means the track never ended, which only a Break lets through; -1 means it failed.
      if (ended_[i] != 1) {
        albumReason_ = ended_[i] == 0 ? str::_txt_GainBreak
                                      : str::Format(str::_txt_d_GainTrackFailed, {trackNo});
      } else if (!meters_[i]->Measured()) {
        albumReason_ =
            str::Format(str::_txt_ds_GainTrackNotMeasured, {trackNo, meters_[i]->Failure()});
      }
      meters.push_back(meters_[i].get());
    }
    // Broken off with every track ended and measured still leaves the album values out.
    if (broken_ && albumReason_.isEmpty())
      albumReason_ = str::_txt_GainBreak;
    if (albumReason_.isEmpty()) {
      album_ = AlbumReplayGain(meters);
      // No album value: all tracks too short gives the too-short reason, any other case gives the
      // silent one.
      if (!album_) {
        // Tracks that are each shorter than a gating block have no loudness, however loud.
        const bool tooShort = std::all_of(meters.begin(), meters.end(),
                                          [](const TLoudnessMeter *m) { return m->TooShort(); });
        albumReason_ = tooShort ? str::_txt_GainTooShort : str::_txt_GainSilent;
      }
    }
  }
  if (reason)
    *reason = albumReason_;
  return albumDone_ ? album_ : std::nullopt;
}

QString TSheetGain::AddFrames(TID3Tag &tag, int index) {
  // With ReplayGain off or an index out of range, nothing is added and the reason is empty.
  if (settings_.Mode == TReplayGainMode::Off || !Meter(index))
    return {};
  const TLoudnessMeter &meter = *meters_[index];
  QString reason;
  if (const auto track = TrackReplayGain(meter)) {
    tag.AddFrame(ReplayGainTrackGainName, FormatReplayGain(track->Gain));
    tag.AddFrame(ReplayGainTrackPeakName, FormatReplayPeak(track->Peak));
  } else if (meter.Measured() && meter.TooShort()) {
    // Too short for a loudness, but its peak is known and players use it to avoid clipping.
    tag.AddFrame(ReplayGainTrackPeakName, FormatReplayPeak(meter.Peak()));
    reason = str::_txt_GainTooShortPeakOnly;
  } else {
    reason = meter.Measured() ? str::_txt_GainSilent : meter.Failure();
  }
  // Album frames go in only if AlbumLocked can settle the album now; before every track has ended,
  // or before Break, they are left out.
  if (WaitsForAlbum()) {
    std::lock_guard<std::mutex> guard(lock_);
    if (const auto album = AlbumLocked(nullptr)) {
      tag.AddFrame(ReplayGainAlbumGainName, FormatReplayGain(album->Gain));
      tag.AddFrame(ReplayGainAlbumPeakName, FormatReplayPeak(album->Peak));
    }
  }
  return reason;
}

QString TSheetGain::AlbumLogLine() {
  if (!WaitsForAlbum())
    return {};
  std::lock_guard<std::mutex> guard(lock_);
  QString reason;
  const auto album = AlbumLocked(&reason);
  if (album)
    return str::Format(str::_log_ss_AlbumGain,
                       {FormatReplayGain(album->Gain), FormatReplayPeak(album->Peak)});
  // Called before the album is settled, the reason is empty and the line falls back to the break
  // text.
  return str::Format(str::_log_s_NoAlbumGain, {reason.isEmpty() ? str::_txt_GainBreak : reason});
}
