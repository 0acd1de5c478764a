// TGainFeature: ReplayGain (TSheetGain) as a feature of the sheet's run: a meter on each track's
// PCM, the track's (and with album values the album's) frames in its tag, and with album values
// every final file waiting for the whole sheet. In update mode a kept track is measured from its
// audio when the album's values go into files made now.
#pragma once

#include "engine/sheetfeature.h"

#include <memory>

class TSheetGain;

class TGainFeature final : public TSheetFeature {
public:
  explicit TGainFeature(const TSheetFeatureContext &context);
  ~TGainFeature() override;

  void BeforeTracks() override;
  void PrepareJob(int index, TTrackJob &job) override;
  void TrackNotStarted(int index) override;
  bool DefersFinal() const override;
  void AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) override;
  // The album's loudness from the tracks made (or why it is left out), on the sheet's node.
  void AfterJobs(const TStartedJobs &jobs) override;

private:
  // Update mode: the loudness of a kept track, read from its audio; false when the audio cannot
  // be read to the end.
  bool MeasureKeptTrack(int index);

  const TSheetFeatureContext &context_;
  std::unique_ptr<TSheetGain> gain_;
};
