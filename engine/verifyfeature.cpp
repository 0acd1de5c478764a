// The per-track check against the rip log as a feature of the sheet's run.
#include "engine/verifyfeature.h"

#include "engine/notify.h"
#include "engine/runsettings.h"
#include "engine/sheetreports.h"
#include "engine/trackverify.h"
#include "messages/error.h"

TVerifyFeature::TVerifyFeature(const TSheetFeatureContext &context, int crcMode)
    : context_(context), crcMode_(crcMode) {}

TVerifyFeature::~TVerifyFeature() = default;

void TVerifyFeature::BeforeTracks() {
  try {
    QString unused;
    verify_ = TTrackVerify::Make(context_.Sheet, context_.Settings.CheckTrackCRC, crcMode_,
                                 context_.Settings.CRCCaption, unused);
    if (!unused.isEmpty()) {
      context_.Reports.LogInfo(0, unused);
    }
  } catch (const TError &e) {
    // A log that cannot be read only leaves the tracks unchecked.
    context_.Reports.LogError(0, e.Message);
  }
}

TCrc32Base *TVerifyFeature::TrackCrc(int index, TCrc32Base *next) {
  return verify_ ? verify_->Feed(index, next) : next;
}

void TVerifyFeature::AfterTrack(int index) {
  if (!verify_) {
    return;
  }
  const TTrackCheck check = verify_->Check(index);
  for (const QString &line : check.Lines) {
    context_.Reports.LogInfo(index + 1, line);
  }
  if (check.Mismatch) {
    context_.Reports.ChangeReport(
        [index](TSheetReport &report) { report.TracksDifferingFromRipLog.append(index + 1); });
  }
}

void TVerifyFeature::AfterTracks(const TStartedJobs &) {
  if (verify_ && verify_->AnyMismatch()) {
    // A track that differs from the rip log is a mismatch of the audio, as the image's CRC is.
    context_.Reports.AddSheetOutcome(SheetOutcomeCrcMismatch);
  }
}
