// The cover picture as a feature of the sheet's run.
#include "engine/coverfeature.h"

#include "engine/runsettings.h"
#include "engine/sheetcover.h"
#include "engine/sheetreports.h"

void TCoverFeature::BeforeTracks() {
  // Tags carry the cover; without tags there is nowhere to put it.
  if (!context_.Settings.UseTagInfo) {
    return;
  }
  cover_ = FindSheetCover(context_.Sheet, context_.Settings.Cover);
  for (const QString &line : CoverLogLines(cover_)) {
    context_.Reports.LogInfo(0, line);
  }
  if (context_.Settings.CopyCoverArt && !cover_.Picture.IsNull()) {
    context_.Reports.LogLine(0, CopyCoverPicture(cover_, context_.TargetDir));
  }
}

void TCoverFeature::AddTagFrames(int, TID3Tag &tag, const QString &) {
  // A tag made only for another feature's frames (no tag of the settings) carries no cover.
  if (context_.Settings.UseTagInfo) {
    AddCoverFrame(tag, cover_);
  }
}
