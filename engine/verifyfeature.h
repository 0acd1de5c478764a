// TVerifyFeature: the check of each track against the values its rip log lists (TTrackVerify):
// the checksums read each track's frames as they are read, the lines follow the track's end,
// and a difference makes the sheet's outcome a mismatch, as the image's CRC would.
#pragma once

#include "engine/sheetfeature.h"

#include <memory>

class TTrackVerify;

class TVerifyFeature final : public TSheetFeature {
public:
  // crcMode: the image CRC's mode, which the Copy CRCs follow.
  TVerifyFeature(const TSheetFeatureContext &context, int crcMode);
  ~TVerifyFeature() override;

  // Whether the tracks are checked (the check is on and the log lists values for them).
  bool Active() const { return verify_ != nullptr; }

  void BeforeTracks() override;
  TCrc32Base *TrackCrc(int index, TCrc32Base *next) override;
  void AfterTrack(int index) override;
  void AfterTracks(const TStartedJobs &jobs) override;

private:
  const TSheetFeatureContext &context_;
  int crcMode_;
  std::unique_ptr<TTrackVerify> verify_;
};
