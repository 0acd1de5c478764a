// ReplayGain values and texts from one or several loudness meters.
#include "loudness/replaygain.h"

#include "loudness/loudnessmeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

std::optional<TReplayGainValues> TrackReplayGain(const TLoudnessMeter &meter) {
  if (!meter.Measured())
    return std::nullopt;
  const double loudness = meter.Loudness();
  // A non-finite loudness gives no values instead of an infinite gain.
  if (!std::isfinite(loudness))
    return std::nullopt;
  return TReplayGainValues{ReplayGainReference - loudness, meter.Peak()};
}

std::optional<TReplayGainValues>
AlbumReplayGain(const std::vector<const TLoudnessMeter *> &meters) {
  if (meters.empty())
    return std::nullopt;
  std::vector<ebur128_state *> states;
  double peak = 0.0;
  for (const TLoudnessMeter *m : meters) {
    // A single null or unmeasured meter voids the whole album; none are skipped.
    if (!m || !m->Measured() || !m->State())
      return std::nullopt;
    states.push_back(static_cast<ebur128_state *>(m->State()));
    peak = std::max(peak, m->Peak());
  }
  double loudness = -HUGE_VAL;
  // libebur128 computes one gated loudness over the blocks of all the states together.
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &loudness) !=
          EBUR128_SUCCESS ||
      !std::isfinite(loudness))
    return std::nullopt;
  return TReplayGainValues{ReplayGainReference - loudness, peak};
}

QString FormatReplayGain(double gain) {
  // A gain that rounds to zero from below is "0.00 dB", never "-0.00 dB".
  const double rounded = std::round(gain * 100.0) / 100.0;
  return QString::asprintf("%.2f dB", rounded == 0.0 ? 0.0 : rounded);
}

QString FormatReplayPeak(double peak) {
  return QString::asprintf("%.6f", peak);
}
