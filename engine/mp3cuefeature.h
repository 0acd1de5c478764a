// TMp3CueFeature: with WriteMP3CueSheet, the cue sheet for the MP3 files, written after the
// tracks when every track stands under its name (one that named a missing file would send a
// player or a burner astray).
#pragma once

#include "engine/sheetfeature.h"

class TMp3CueFeature final : public TSheetFeature {
public:
  explicit TMp3CueFeature(const TSheetFeatureContext &context) : context_(context) {}

  void AfterTracks(const TStartedJobs &jobs) override;

private:
  const TSheetFeatureContext &context_;
};
