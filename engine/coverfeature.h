// TCoverFeature: the album's front cover as a feature of the sheet's run: found (and copied into
// the output folder when asked) before the first track, and put into every track's tag.
#pragma once

#include "cover/coverfind.h"
#include "engine/sheetfeature.h"

class TCoverFeature final : public TSheetFeature {
public:
  explicit TCoverFeature(const TSheetFeatureContext &context) : context_(context) {}

  // The picture chosen (none before BeforeTracks, or without tags).
  const TCoverChoice &Choice() const { return cover_; }

  void BeforeTracks() override;
  void AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) override;

private:
  const TSheetFeatureContext &context_;
  TCoverChoice cover_;
};
