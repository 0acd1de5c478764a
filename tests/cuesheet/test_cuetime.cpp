// Cue times at every rate: the frame arithmetic, its inverse, and the texts made from them.
#include "cuesheet/cuetime.h"

#include <gtest/gtest.h>

namespace {

TEST(CueTime, CueFramesToSamplesAtEveryRate) {
  struct Case {
    std::uint32_t rate;
    std::uint64_t minutes, seconds, frames;
    std::uint64_t samples;
  } cases[] = {
      // One CD frame: 588 at 44.1 kHz, 640 at 48 kHz, 1280 at 96 kHz, 2560 at 192 kHz.
      {44100, 0, 0, 1, 588},
      {48000, 0, 0, 1, 640},
      {96000, 0, 0, 1, 1280},
      {192000, 0, 0, 1, 2560},
      {22050, 0, 0, 1, 294},
      {11025, 0, 0, 1, 147},
      {88200, 0, 0, 1, 1176},
      // (mm x 60 + ss) x rate + ff x rate / 75.
      {44100, 3, 58, 70, (3 * 60 + 58) * 44100 + 70 * 588},
      {48000, 4, 0, 0, 240 * 48000},
      {96000, 1, 2, 3, 62 * 96000 + 3 * 1280},
      {44100, 0, 2, 149, 2 * 44100 + 149 * 588},
      // Rates that 75 does not divide: to the nearest sample frame.
      {8000, 0, 0, 1, 107},   // 106.67
      {8000, 0, 0, 2, 213},   // 213.33
      {8000, 0, 0, 74, 7893}, // 7893.33
      {8000, 0, 1, 0, 8000},
      {16000, 0, 0, 1, 213},   // 213.33
      {16000, 0, 0, 2, 427},   // 426.67
      {32000, 0, 1, 1, 32427}, // 32000 + 426.67
      {64000, 0, 0, 3, 2560},  // exact
      {64000, 0, 0, 1, 853},   // 853.33
      // Long times stay exact in whole seconds.
      {192000, 99, 59, 74, (99 * 60 + 59) * 192000ull + 74 * 2560},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CueFramesToSamples(CueTimeFrames(c.minutes, c.seconds, c.frames), c.rate), c.samples)
        << c.rate << " " << c.minutes << ":" << c.seconds << ":" << c.frames;
  }
}

// Every cue position comes back as itself, at every rate the reader takes, so a shown time is
// the time written in the sheet.
TEST(CueTime, SamplesToCueFramesInvertsEveryPosition) {
  for (const std::uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 64000u,
                                   88200u, 96000u, 176400u, 192000u}) {
    for (std::uint64_t frames = 0; frames < 75 * 130; frames += 7) {
      const std::uint64_t samples = CueFramesToSamples(frames, rate);
      ASSERT_EQ(SamplesToCueFrames(samples, rate), frames) << rate << " " << frames;
      if (samples > 0) {
        ASSERT_EQ(SamplesToCueFrames(samples - 1, rate), frames - 1) << rate << " " << frames;
      }
    }
  }
}

TEST(CueTime, Texts) {
  EXPECT_EQ(CueTimeText(0, 44100), "00:00:00");
  EXPECT_EQ(CueTimeText(587, 44100), "00:00:00");
  EXPECT_EQ(CueTimeText(588, 44100), "00:00:01");
  EXPECT_EQ(CueTimeText(639, 48000), "00:00:00");
  EXPECT_EQ(CueTimeText(640, 48000), "00:00:01");
  EXPECT_EQ(CueTimeText(62 * 96000 + 3 * 1280, 96000), "01:02:03");
  EXPECT_EQ(CueTimeText(107, 8000), "00:00:01");
  EXPECT_EQ(CueTimeText(213, 8000), "00:00:02");
  EXPECT_EQ(CueTimeText(6000ull * 192000, 192000), "100:00:00");
  EXPECT_DOUBLE_EQ(SamplesToSeconds(96000 * 3, 96000), 3.0);
  EXPECT_DOUBLE_EQ(SamplesToSeconds(44100, 0), 1.0) << "an unknown rate counts as a CD's";

  WaveStreamFormat f{WAVESTREAM_FORMAT_PCM, 2, 96000, 96000 * 6, 6, 24, 18};
  EXPECT_EQ(WaveFormatText(f), "96000 Hz / 24 bit / 2 ch");
  EXPECT_FALSE(IsCdAudioFormat(f));
  f = {WAVESTREAM_FORMAT_FLOAT, 1, 48000, 48000 * 4, 4, 32, 18};
  EXPECT_EQ(WaveFormatText(f), "48000 Hz / 32 bit float / 1 ch");
  EXPECT_FALSE(IsCdAudioFormat(f));
  f = {WAVESTREAM_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 18};
  EXPECT_EQ(WaveFormatText(f), "44100 Hz / 16 bit / 2 ch");
  EXPECT_TRUE(IsCdAudioFormat(f));
  f.channels = 1;
  f.blockAlign = 2;
  EXPECT_FALSE(IsCdAudioFormat(f)) << "mono";
}

} // namespace
