// Calling every feature of a run in order; see sheetfeature.h.
#include "engine/sheetfeature.h"

// Features are called in the order they were added, and each hook below loops over them the same
// way.
void TSheetFeatures::BeforeTracks() {
  for (const auto &feature : features_) {
    feature->BeforeTracks();
  }
}

void TSheetFeatures::PrepareJob(int index, TTrackJob &job) {
  for (const auto &feature : features_) {
    feature->PrepareJob(index, job);
  }
}

// This is declared noexcept, so an exception escaping here would end the program; each call
// therefore gets its own catch.
void TSheetFeatures::TrackNotStarted(int index) noexcept {
  for (const auto &feature : features_) {
    try {
      feature->TrackNotStarted(index);
    } catch (...) {
      // Each feature is told; one that cannot note it leaves the others their turn.
    }
  }
}

// One deferring feature is enough to make every track's final file wait, so the loop stops at the
// first true.
bool TSheetFeatures::DefersFinal() const {
  for (const auto &feature : features_) {
    if (feature->DefersFinal()) {
      return true;
    }
  }
  return false;
}

// The CRC sinks are chained: each feature gets what the one before returned. With features A then
// B, B wraps A's result and B's pointer comes back. With no features, imagePart is returned
// unchanged, null included.
TCrc32Base *TSheetFeatures::TrackCrc(int index, TCrc32Base *imagePart) const {
  TCrc32Base *crc = imagePart;
  for (const auto &feature : features_) {
    crc = feature->TrackCrc(index, crc);
  }
  return crc;
}

bool TSheetFeatures::KeepFile(int index, const QString &mp3Path) const {
  for (const auto &feature : features_) {
    if (feature->KeepFile(index, mp3Path)) {
      return true;
    }
  }
  return false;
}

// The first feature in added order that gives a rule decides, and later features are not asked.
// TReplaceRule(false) is the fallback.
TReplaceRule TSheetFeatures::ReplaceRule(int index) const {
  for (const auto &feature : features_) {
    if (std::optional<TReplaceRule> rule = feature->ReplaceRule(index)) {
      return *rule;
    }
  }
  return TReplaceRule(false);
}

bool TSheetFeatures::NeedsTag() const {
  for (const auto &feature : features_) {
    if (feature->NeedsTag()) {
      return true;
    }
  }
  return false;
}

void TSheetFeatures::AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) const {
  for (const auto &feature : features_) {
    feature->AddTagFrames(index, tag, encodedPath);
  }
}

void TSheetFeatures::AfterTrack(int index) const {
  for (const auto &feature : features_) {
    feature->AfterTrack(index);
  }
}

void TSheetFeatures::AfterJobs(const TStartedJobs &jobs) {
  for (const auto &feature : features_) {
    feature->AfterJobs(jobs);
  }
}

void TSheetFeatures::AfterTracks(const TStartedJobs &jobs) {
  for (const auto &feature : features_) {
    feature->AfterTracks(jobs);
  }
}
