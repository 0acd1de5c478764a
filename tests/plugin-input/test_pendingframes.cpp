// TPendingFrames: frames come out in the order they went in, whatever the sizes of the blocks
// appended and the reads that take them; and a stream read in calls that never end on a block
// boundary keeps only what waits, not everything read so far.
#include "plugin-input/pendingframes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kAlign = 4;

// Appends a block of `frames` frames whose bytes count on from `next`.
void AppendCounting(TPendingFrames &pending, std::size_t frames, std::uint8_t &next) {
  unsigned char *out = pending.Append(frames);
  for (std::size_t i = 0; i < frames * kAlign; ++i)
    out[i] = next++;
}

TEST(PendingFrames, FramesComeOutInOrderAcrossBlocksAndReads) {
  struct Case {
    std::size_t block, read;
  };
  for (const Case c : {Case{4096, 4410}, Case{1152, 51200}, Case{5, 3}, Case{7, 7}, Case{3, 10}}) {
    SCOPED_TRACE(std::to_string(c.block) + " per block, " + std::to_string(c.read) + " per read");
    TPendingFrames pending;
    pending.SetBlockAlign(kAlign);
    std::uint8_t in = 0, out = 0;
    std::vector<unsigned char> buffer(c.read * kAlign);
    for (int round = 0; round < 50; ++round) {
      while (pending.Frames() < c.read)
        AppendCounting(pending, c.block, in);
      ASSERT_EQ(pending.TakeInto(buffer.data(), c.read), c.read);
      for (unsigned char byte : buffer)
        ASSERT_EQ(byte, out++) << "round " << round;
    }
    // What is left comes out in one short take, then nothing.
    const std::size_t left = pending.Frames();
    ASSERT_EQ(pending.TakeInto(buffer.data(), c.read), left);
    for (std::size_t i = 0; i < left * kAlign; ++i)
      ASSERT_EQ(buffer[i], out++);
    EXPECT_EQ(pending.Frames(), 0u);
    EXPECT_EQ(pending.TakeInto(buffer.data(), c.read), 0u);
  }
}

TEST(PendingFrames, ClearDropsWhatWaits) {
  TPendingFrames pending;
  pending.SetBlockAlign(kAlign);
  std::uint8_t in = 0;
  AppendCounting(pending, 10, in);
  pending.Clear();
  EXPECT_EQ(pending.Frames(), 0u);
  AppendCounting(pending, 2, in);
  std::vector<unsigned char> buffer(10 * kAlign);
  ASSERT_EQ(pending.TakeInto(buffer.data(), 10), 2u);
  EXPECT_EQ(buffer[0], 40) << "the frames appended after the clear";
}

// A seek leaves the decoder a partial block, so reads of a fixed size never drain the store;
// before, it then held every frame of the stream (a whole track of CD audio per open stream).
TEST(PendingFrames, HoldsOnlyWhatWaitsOverALongRead) {
  TPendingFrames pending;
  pending.SetBlockAlign(kAlign);
  std::uint8_t in = 0;
  std::vector<unsigned char> buffer(51200 * kAlign);
  AppendCounting(pending, 16, in);
  for (int read = 0; read < 200; ++read) {
    while (pending.Frames() < 51200)
      AppendCounting(pending, 4096, in);
    ASSERT_EQ(pending.TakeInto(buffer.data(), 51200), 51200u);
    ASSERT_NE(pending.Frames(), 0u);
  }
  EXPECT_LE(pending.Capacity(), 2 * (51200 + 4096) * kAlign);
}

} // namespace
