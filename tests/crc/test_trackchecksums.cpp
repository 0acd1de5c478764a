// The per-track checksums against independent ones: AccurateRip v1 and v2 from whipper's
// accuraterip-checksum, the Copy CRC from the bit-by-bit reference CRC; fed in blocks of every
// size, frames split across blocks, with audio before the first track's INDEX 01.
#include "crc/trackchecksums.h"

#include "aroracle.h"
#include "crcreference.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

QByteArray RandomPcm(std::uint64_t frames, std::mt19937 &random) {
  QByteArray pcm(static_cast<qsizetype>(frames * 4), Qt::Uninitialized);
  for (char &byte : pcm)
    byte = static_cast<char>(random() & 0xFF);
  // Runs of silence, as real tracks have, so the zero-skipping CRC modes differ from Normal.
  for (qsizetype at = 0; at + 400 < pcm.size(); at += 9000)
    std::fill(pcm.begin() + at, pcm.begin() + at + 400, '\0');
  return pcm;
}

// Feeds bytes in blocks of random sizes, many of them ending inside a frame.
void FeedInPieces(TTrackChecksums &sums, const QByteArray &bytes, std::mt19937 &random) {
  qsizetype at = 0;
  while (at < bytes.size()) {
    const qsizetype size = std::min<qsizetype>(bytes.size() - at, 1 + random() % 9000);
    sums.Update(bytes.constData() + at, static_cast<std::size_t>(size));
    at += size;
  }
}

TEST(TrackChecksums, EqualTheOracleOnEveryTrackOfADisc) {
  ASSERT_FALSE(testsupport::AccurateRipOracle().isEmpty())
      << "accuraterip-checksum (Debian package whipper) is missing: run scripts/setup";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::mt19937 random(24);
  struct Disc {
    const char *what;
    std::vector<std::uint64_t> frames;
  };
  const Disc discs[] = {
      {"three tracks", {5 * 588 * 9 + 17, 588 * 7 + 1, 44100}},
      {"one track, first and last", {5 * 588 * 4 + 3}},
      {"tracks shorter than the edges AccurateRip leaves out", {2000, 2939, 2940, 2941, 1500}},
  };
  for (const Disc &disc : discs) {
    const int count = static_cast<int>(disc.frames.size());
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(disc.what) + ", track " + std::to_string(i + 1));
      const QByteArray pcm = RandomPcm(disc.frames[static_cast<std::size_t>(i)], random);
      const QString wav = dir.filePath(QStringLiteral("track.wav"));
      ASSERT_TRUE(testsupport::WritePcmWav(wav, pcm));
      const auto v1 = testsupport::OracleArChecksum(wav, i + 1, count, 1);
      const auto v2 = testsupport::OracleArChecksum(wav, i + 1, count, 2);
      ASSERT_TRUE(v1 && v2);
      for (int mode : {TCrc32EAC::ModeNormal, TCrc32EAC::ModeZeroSkipLR}) {
        TTrackChecksumSpan span;
        span.FrameCount = disc.frames[static_cast<std::size_t>(i)];
        span.FirstTrack = i == 0;
        span.LastTrack = i == count - 1;
        TTrackChecksums sums(span, mode);
        FeedInPieces(sums, pcm, random);
        EXPECT_TRUE(sums.Complete());
        EXPECT_EQ(sums.ArV1(), *v1);
        EXPECT_EQ(sums.ArV2(), *v2);
        const std::vector<std::uint8_t> bytes(pcm.begin(), pcm.end());
        EXPECT_EQ(sums.CopyCrc(), crcref::Value(mode, bytes));
      }
    }
  }
}

// The audio before the first track's INDEX 01 is part of the track's file (its Copy CRC) but not
// of the disc's first track (AccurateRip); frames beyond the track count nowhere.
TEST(TrackChecksums, TheAudioBeforeTheFirstIndexOnlyInTheCopyCrc) {
  std::mt19937 random(7);
  const QByteArray lead = RandomPcm(1234, random);
  const QByteArray track = RandomPcm(20000, random);
  const QByteArray beyond = RandomPcm(10, random);
  TTrackChecksumSpan span;
  span.FrameCount = 20000;
  span.FirstTrack = true;
  TTrackChecksums plain(span, TCrc32EAC::ModeNormal);
  plain.Update(track.constData(), static_cast<std::size_t>(track.size()));

  span.LeadingFrames = 1234;
  TTrackChecksums led(span, TCrc32EAC::ModeNormal);
  FeedInPieces(led, lead + track, random);
  EXPECT_TRUE(led.Complete());
  led.Update(beyond.constData(), static_cast<std::size_t>(beyond.size()));
  EXPECT_TRUE(led.Complete());
  const QByteArray file = lead + track;
  EXPECT_EQ(led.CopyCrc(), crcref::Value(0, std::vector<std::uint8_t>(file.begin(), file.end())));
  EXPECT_EQ(led.ArV1(), plain.ArV1());
  EXPECT_EQ(led.ArV2(), plain.ArV2());

  // One frame short is not complete; a changed sample changes every checksum.
  TTrackChecksums shortOne(span, TCrc32EAC::ModeNormal);
  const QByteArray all = lead + track;
  shortOne.Update(all.constData(), static_cast<std::size_t>(all.size() - 4));
  EXPECT_FALSE(shortOne.Complete());
  QByteArray changed = all;
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
  TTrackChecksums other(span, TCrc32EAC::ModeNormal);
  other.Update(changed.constData(), static_cast<std::size_t>(changed.size()));
  EXPECT_NE(other.CopyCrc(), plain.CopyCrc());
  EXPECT_NE(other.ArV1(), plain.ArV1());
  EXPECT_NE(other.ArV2(), plain.ArV2());
}

} // namespace
