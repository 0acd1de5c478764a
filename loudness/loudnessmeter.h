// TLoudnessMeter: a track's integrated loudness and peak (EBU R128 / ITU-R BS.1770, through
// libebur128), measured from the PCM that a track job hands its sinks, so the audio is decoded
// once for the encoder and the meter together.
#pragma once

#include "plugins/pcmsink.h"

#include <QString>
#include <memory>

class TLoudnessMeter : public TTrackPcmSink {
public:
  // truePeak: the peak is the true (inter-sample, 4x oversampled) peak instead of the sample peak.
  explicit TLoudnessMeter(bool truePeak = false);
  ~TLoudnessMeter() override;
  TLoudnessMeter(const TLoudnessMeter &) = delete;
  TLoudnessMeter &operator=(const TLoudnessMeter &) = delete;

  void Begin(const WaveStreamFormat &format, std::uint64_t frameCount) override;
  void Block(const char *bytes, std::size_t count) override;
  void End() override;

  // True once End was called after every frame of a format the meter reads went through.
  bool Measured() const { return measured_; }
  // Why the track has no measurement (a format the meter cannot read, frames missing); empty
  // when Measured().
  QString Failure() const;
  // Integrated loudness in LUFS (minus infinity for a track that stays below the gate) and the
  // peak as a linear sample value (1.0 full scale), valid when Measured().
  double Loudness() const;
  double Peak() const { return peak_; }
  // The length of the audio measured, in seconds.
  double Seconds() const;
  // True when the audio is shorter than one gating block (400 ms), so that it has no integrated
  // loudness whatever its level.
  bool TooShort() const;
  // The meter's libebur128 state (an ebur128_state *, whose type cannot be declared ahead), for an
  // album's loudness over several tracks; null before Begin or after a format it could not read.
  void *State() const { return state_; }

private:
  bool truePeak_;
  void *state_ = nullptr;
  WaveStreamFormat format_{};
  std::uint64_t expected_ = 0;
  std::uint64_t received_ = 0;
  bool measured_ = false;
  QString failure_;
  double peak_ = 0.0;
  std::unique_ptr<int[]> scratch_;
  std::size_t scratchFrames_ = 0;
};
