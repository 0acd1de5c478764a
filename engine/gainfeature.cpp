// ReplayGain as a feature of the sheet's run.
#include "engine/gainfeature.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "engine/canceltoken.h"
#include "engine/pcmdigest.h"
#include "engine/runsettings.h"
#include "engine/sheetgain.h"
#include "engine/sheetreports.h"
#include "engine/trackinput.h"
#include "engine/trackjob.h"
#include "loudness/loudnessmeter.h"
#include "messages/format.h"
#include "messages/str.h"

#include <algorithm>

namespace {

// Hands a track's PCM on to a meter that the sheet keeps (for the album) beyond the track's job.
class TForwardSink final : public TTrackPcmSink {
public:
  explicit TForwardSink(TTrackPcmSink &target) : target_(target) {}
  void Begin(const WaveStreamFormat &format, std::uint64_t frameCount) override {
    target_.Begin(format, frameCount);
  }
  void Block(const char *bytes, std::size_t count) override { target_.Block(bytes, count); }
  void End() override { target_.End(); }

private:
  TTrackPcmSink &target_;
};

} // namespace

TGainFeature::TGainFeature(const TSheetFeatureContext &context) : context_(context) {}

TGainFeature::~TGainFeature() = default;

void TGainFeature::BeforeTracks() {
  // Tags carry the loudness; without tags there is nowhere to put it.
  TReplayGainSettings gain;
  if (context_.Settings.UseTagInfo) {
    gain.Mode = context_.Settings.ReplayGain;
    gain.TruePeak = context_.Settings.ReplayGainTruePeak;
  }
  gain_ = std::make_unique<TSheetGain>(context_.Sheet.Count(), gain);
}

void TGainFeature::PrepareJob(int index, TTrackJob &job) {
  if (TTrackPcmSink *meter = gain_->Meter(index)) {
    job.AddSink(std::make_unique<TForwardSink>(*meter));
  }
}

void TGainFeature::TrackNotStarted(int index) {
  if (gain_) {
    gain_->TrackEnded(index, false);
  }
}

bool TGainFeature::DefersFinal() const {
  return gain_ && gain_->WaitsForAlbum();
}

void TGainFeature::AddTagFrames(int index, TID3Tag &tag, const QString &) {
  // A tag made only for another feature's frames (no tag of the settings) carries no loudness.
  if (!context_.Settings.UseTagInfo) {
    return;
  }
  const QString noGain = gain_->AddFrames(tag, index);
  if (!noGain.isEmpty()) {
    context_.Reports.LogInfo(index + 1, str::Format(str::_log_s_NoTrackGain, {noGain}));
  }
}

void TGainFeature::AfterJobs(const TStartedJobs &jobs) {
  if (!gain_->WaitsForAlbum()) {
    return;
  }
  const auto encoded = [](const TTrackJob *job) {
    return job->Outcome() == TTrackJob::TOutcome::Encoded;
  };
  const bool anyToMake = std::any_of(jobs.begin(), jobs.end(), encoded);
  if (context_.Settings.UpdateMode && !anyToMake) {
    // Every file was kept (or none could be made): there is no file to put the album's values in.
    return;
  }
  // A track whose file waits has everything measured, and a track kept in update mode is
  // measured now from its audio; any other outcome, or a track that never started, leaves the
  // album's values out.
  for (const TTrackJob *job : jobs) {
    const int index = job->Index();
    bool measured = encoded(job);
    if (job->Outcome() == TTrackJob::TOutcome::Kept && anyToMake && !context_.Cancel.IsBroken()) {
      measured = MeasureKeptTrack(index);
    }
    gain_->TrackEnded(index, measured);
  }
  if (context_.Cancel.IsBroken()) {
    gain_->Break();
  }
  context_.Reports.LogInfo(0, gain_->AlbumLogLine());
}

bool TGainFeature::MeasureKeptTrack(int index) {
  TLoudnessMeter *meter = gain_->Meter(index);
  if (meter == nullptr) {
    return false;
  }
  try {
    TTrackInput input(context_.Manager, TrackAudio(context_.Sheet, index));
    return ReadTrackPcm(input, *meter, nullptr);
  } catch (const std::exception &) {
    // Unreadable audio: the album's values are left out, and the line says for which track.
    return false;
  }
}
