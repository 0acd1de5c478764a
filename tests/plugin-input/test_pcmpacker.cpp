// TPcmPacker: a whole block of planar samples laid out by PutFrames gives exactly the bytes of
// Put sample by sample, for every container size and channel count, at the extremes of each
// sample width; and CD audio comes out as WAV holds it.
#include "plugin-input/pcmpacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(PcmPacker, StereoSixteenBitsLieAsInAWavFile) {
  const std::int32_t left[] = {0x1234, -2, -32768};
  const std::int32_t right[] = {-1, 0x7FFF, 1};
  const std::int32_t *const channels[] = {left, right};
  std::vector<unsigned char> out(12);
  const TPcmPacker packer(16);
  EXPECT_EQ(packer.PutFrames(channels, 2, 3, out.data()), out.data() + out.size());
  EXPECT_EQ(out, (std::vector<unsigned char>{0x34, 0x12, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 0x00,
                                             0x80, 0x01, 0x00}));
}

TEST(PcmPacker, ABlockComesOutAsSampleBySample) {
  std::mt19937 random(14);
  for (int bits : {4, 8, 12, 16, 20, 24, 32}) {
    for (unsigned channels : {1u, 2u, 3u, 6u}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
      const std::int64_t max = (std::int64_t{1} << (bits - 1)) - 1, min = -max - 1;
      std::uniform_int_distribution<std::int64_t> value(min, max);
      const unsigned frames = 1000;
      std::vector<std::vector<std::int32_t>> samples(channels);
      for (auto &channel : samples) {
        channel = {static_cast<std::int32_t>(min), static_cast<std::int32_t>(max), 0, -1, 1};
        while (channel.size() < frames)
          channel.push_back(static_cast<std::int32_t>(value(random)));
      }
      std::vector<const std::int32_t *> planes;
      for (const auto &channel : samples)
        planes.push_back(channel.data());

      const TPcmPacker packer(bits);
      std::vector<unsigned char> expected(frames * channels * packer.ContainerBytes());
      unsigned char *at = expected.data();
      for (unsigned i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
          packer.Put(samples[c][i], at);
      std::vector<unsigned char> got(expected.size() + 1, 0xA5);
      EXPECT_EQ(packer.PutFrames(planes.data(), channels, frames, got.data()),
                got.data() + expected.size());
      EXPECT_EQ(got.back(), 0xA5) << "nothing written past the block";
      got.pop_back();
      EXPECT_EQ(got, expected);
    }
  }
}

} // namespace
