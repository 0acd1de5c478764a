// Cue times and sample frames at the audio's own rate.
#include "cuesheet/cuetime.h"

#include "messages/format.h"
#include "messages/str.h"

namespace {

std::uint32_t UsableRate(std::uint32_t rate) {
  return rate == 0 ? kCdSampleRate : rate;
}

} // namespace

std::uint64_t CueFramesToSamples(std::uint64_t cueFrames, std::uint32_t rate) {
  const std::uint64_t r = UsableRate(rate);
  // Whole seconds are exact; only the frames of the last second can fall between two samples.
  const std::uint64_t seconds = cueFrames / kCueFramesPerSecond;
  const std::uint64_t frames = cueFrames % kCueFramesPerSecond;
  return seconds * r + (frames * r * 2 + kCueFramesPerSecond) / (2 * kCueFramesPerSecond);
}

std::uint64_t SamplesToCueFrames(std::uint64_t samples, std::uint32_t rate) {
  const std::uint64_t r = UsableRate(rate);
  const std::uint64_t seconds = samples / r;
  const std::uint64_t rest = samples % r;
  // Half a sample later than the position, so that a frame's start rounded down to a whole
  // sample still counts in that frame.
  return seconds * kCueFramesPerSecond +
         (rest * kCueFramesPerSecond * 2 + kCueFramesPerSecond) / (2 * r);
}

QString CueTimeText(std::uint64_t samples, std::uint32_t rate) {
  const std::uint64_t frames = SamplesToCueFrames(samples, rate);
  const std::uint64_t seconds = frames / kCueFramesPerSecond;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(frames % kCueFramesPerSecond, 2, 10, QLatin1Char('0'));
}

double SamplesToSeconds(std::uint64_t samples, std::uint32_t rate) {
  return static_cast<double>(samples) / static_cast<double>(UsableRate(rate));
}

QString WaveFormatText(const WaveStreamFormat &format) {
  return str::Format(format.formatTag == WAVESTREAM_FORMAT_FLOAT ? str::_fmt_ddd_WaveFormatFloat
                                                                 : str::_fmt_ddd_WaveFormat,
                     {format.samplesPerSec, format.bitsPerSample, format.channels});
}

bool IsCdAudioFormat(const WaveStreamFormat &format) {
  return format.formatTag == WAVESTREAM_FORMAT_PCM && format.samplesPerSec == kCdSampleRate &&
         format.bitsPerSample == 16 && format.channels == 2 && format.blockAlign == 4;
}
