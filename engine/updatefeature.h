// TUpdateFeature: update mode as a feature of the sheet's run. Each track's file that an earlier
// run made from the same audio with the same settings stays (TSheetUpdate decides); any other
// track is made, may replace exactly the file that was examined under its name, and carries a
// record of what it was made from (the digest of the PCM the encoder got, taken by a sink). The
// record is the tag's last frame: it digests the frames before it, so this feature comes after
// every other that adds frames. After the tracks, the counts line.
#pragma once

#include "engine/sheetfeature.h"

#include <memory>
#include <vector>

class TCoverFeature;
class TPcmDigestSink;
class TSheetUpdate;
struct TUpdatePlan;

class TUpdateFeature final : public TSheetFeature {
public:
  // cover: the run's cover feature, whose choice a kept file must carry too.
  TUpdateFeature(const TSheetFeatureContext &context, const TCoverFeature &cover);
  ~TUpdateFeature() override;

  void BeforeTracks() override;
  void PrepareJob(int index, TTrackJob &job) override;
  bool KeepFile(int index, const QString &mp3Path) override;
  std::optional<TReplaceRule> ReplaceRule(int index) override;
  bool NeedsTag() const override { return true; }
  void AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) override;
  void AfterTracks(const TStartedJobs &jobs) override;

private:
  const TSheetFeatureContext &context_;
  const TCoverFeature &cover_;
  std::unique_ptr<TSheetUpdate> update_;
  // Per track: the plan of a track to be made (written and read on the track's thread, read
  // after it ended) and its digest sink (owned by its job, which lives until the run ends).
  std::vector<std::unique_ptr<TUpdatePlan>> plans_;
  std::vector<TPcmDigestSink *> digests_;
};
