// Update mode as a feature of the sheet's run.
#include "engine/updatefeature.h"

#include "cuesheet/cuesheet.h"
#include "engine/coverfeature.h"
#include "engine/pcmdigest.h"
#include "engine/runsettings.h"
#include "engine/sheetcover.h"
#include "engine/sheetreports.h"
#include "engine/trackjob.h"
#include "engine/updatemode.h"
#include "messages/format.h"
#include "messages/str.h"

TUpdateFeature::TUpdateFeature(const TSheetFeatureContext &context, const TCoverFeature &cover)
    : context_(context), cover_(cover) {}

TUpdateFeature::~TUpdateFeature() = default;

void TUpdateFeature::BeforeTracks() {
  const auto count = static_cast<std::size_t>(context_.Sheet.Count());
  update_ = std::make_unique<TSheetUpdate>(context_.Sheet, context_.Manager);
  plans_.resize(count);
  digests_.assign(count, nullptr);
}

void TUpdateFeature::PrepareJob(int index, TTrackJob &job) {
  // The digest the record of a file made now keeps, of the PCM as the encoder gets it.
  auto digest = std::make_unique<TPcmDigestSink>();
  digests_[static_cast<std::size_t>(index)] = digest.get();
  job.AddSink(std::move(digest));
}

bool TUpdateFeature::KeepFile(int index, const QString &mp3Path) {
  const int n = index + 1;
  // The file must also carry this run's cover and ReplayGain setting. With the album's values,
  // any change of the audio file re-makes the track: the album's loudness may have moved even
  // where this track's PCM did not.
  auto plan = std::make_unique<TUpdatePlan>(
      update_->PlanTrack(context_.Settings, index, mp3Path, context_.ACCList, context_.ID3TagList,
                         SheetUpdateExtras(context_.Settings, cover_.Choice())));
  const QString reason = UpdateReasonText(plan->Verdict);
  if (!IsKeep(plan->Verdict)) {
    context_.Reports.LogInfo(n, str::Format(ReplacesFile(plan->Verdict) ? str::_log_s_UpdateReplace
                                                                        : str::_log_s_UpdateMake,
                                            {reason}));
    plans_[static_cast<std::size_t>(index)] = std::move(plan);
    return false;
  }
  context_.Reports.ChangeReport([n](TSheetReport &report) { report.KeptTracks.append(n); });
  context_.Reports.LogWithDetail(n, str::_log_UpdateSkip, reason);
  return true;
}

std::optional<TReplaceRule> TUpdateFeature::ReplaceRule(int index) {
  return UpdateReplaceRule(plans_[static_cast<std::size_t>(index)].get());
}

void TUpdateFeature::AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) {
  const TUpdatePlan *plan = plans_[static_cast<std::size_t>(index)].get();
  const TPcmDigestSink *digest = digests_[static_cast<std::size_t>(index)];
  if (plan != nullptr && digest != nullptr) {
    TSheetUpdate::AddRecord(tag, *plan, digest->Result(), encodedPath);
  }
}

void TUpdateFeature::AfterTracks(const TStartedJobs &jobs) {
  for (const TTrackJob *job : jobs) {
    switch (job->Outcome()) {
    case TTrackJob::TOutcome::Kept:
      update_->CountKept();
      break;
    case TTrackJob::TOutcome::Made:
      if (const TUpdatePlan *plan = plans_[static_cast<std::size_t>(job->Index())].get()) {
        update_->CountMade(plan->Verdict);
      }
      break;
    default:
      break;
    }
  }
  context_.Reports.LogInfo(0, update_->CountsLine());
  const TUpdateCounts counts = update_->Counts();
  context_.Reports.ChangeReport([&counts](TSheetReport &report) {
    report.Update = true;
    report.Kept = counts.Kept;
    report.Made = counts.Made;
    report.Replaced = counts.Replaced;
  });
}
