// Cue times at any sample rate: a cue position mm:ss:ff counts CD frames of 1/75 s, whatever the
// rate of the audio it cuts. Every place that turns a cue time into sample frames or back (track
// boundaries, lengths, shown times, seconds of audio) goes through these functions, so the reader,
// the dialogs, the progress window and the command line agree to the frame.
#pragma once

#include "plugins/wavestream.h"

#include <QString>
#include <cstdint>

inline constexpr std::uint32_t kCueFramesPerSecond = 75;
// The rate of a CD image, and of a sheet whose audio has not been opened yet.
inline constexpr std::uint32_t kCdSampleRate = 44100;

// The CD frames of a cue time mm:ss:ff.
constexpr std::uint64_t CueTimeFrames(std::uint64_t minutes, std::uint64_t seconds,
                                      std::uint64_t frames) {
  return (minutes * 60 + seconds) * kCueFramesPerSecond + frames;
}

// The sample frame at rate where a cue position of cueFrames CD frames lies:
// seconds x rate + frames x rate / 75, to the nearest sample frame (a half rounds up) for the
// rates that 75 does not divide. 588 per CD frame at 44.1 kHz, 640 at 48 kHz, 1280 at 96 kHz.
std::uint64_t CueFramesToSamples(std::uint64_t cueFrames, std::uint32_t rate);

// The CD frame that a sample position (or a length) at rate lies in: the inverse of
// CueFramesToSamples for every position it gives (a frame's start that it rounded down by up to
// half a sample counts in that frame); any other position counts in the frame it falls in.
std::uint64_t SamplesToCueFrames(std::uint64_t samples, std::uint32_t rate);

// A sample position or length at rate as the cue time "mm:ss:ff" (minutes as many digits as they
// need, at least two).
QString CueTimeText(std::uint64_t samples, std::uint32_t rate);

// Seconds of audio in samples frames at rate.
double SamplesToSeconds(std::uint64_t samples, std::uint32_t rate);

// What the image's frames are, as the log and the dry run show it: "96000 Hz / 24 bit / 2 ch"
// (floating-point samples add "float" to the bits).
QString WaveFormatText(const WaveStreamFormat &format);

// The format of a CD image: 44.1 kHz, 16-bit integer samples, two channels. The ripper's CRC is
// defined for these frames only.
bool IsCdAudioFormat(const WaveStreamFormat &format);
