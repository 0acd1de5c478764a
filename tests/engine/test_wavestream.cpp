// The feeder: the WAV stream it writes into a pipe from a real WAV file read through the real
// WAV plug-in, the range test, the CRC on the way, an early-closing reader and a break; and the
// reading around it: a track's first frame reached whatever went before, the frames a feeder left
// read through the CRC, a track of two pieces of two files, and the run's CRC joined from
// per-track parts.
#include "crc/crc32.h"
#include "engine/runcrc.h"
#include "engine/trackinput.h"
#include "engine/trackread.h"
#include "engine/wavestream.h"
#include "messages/error.h"
#include "platform/handover.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "plugins/wavestreammanager.h"
#include "testwav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

class FeederTest : public ::testing::Test {
protected:
  void SetUp() override {
    IgnoreSigPipe();
    ASSERT_TRUE(dir_.isValid());
    manager_.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager_.BindAll();
  }

  std::unique_ptr<TWaveInputStream> Open(std::uint64_t frames) {
    const QString path = dir_.filePath(QStringLiteral("image.wav"));
    EXPECT_TRUE(testsupport::WriteTestWav(path, frames));
    auto stream = manager_.OpenInputStream(path);
    EXPECT_NE(stream, nullptr);
    return stream;
  }

  // A second image, standing at frame at as an earlier track may have left it.
  std::unique_ptr<TWaveInputStream> OpenSecond(std::uint64_t frames, std::uint32_t at) {
    const QString path = dir_.filePath(QStringLiteral("second.wav"));
    EXPECT_TRUE(testsupport::WriteTestWav(path, frames));
    auto stream = manager_.OpenInputStream(path);
    EXPECT_TRUE(stream && stream->Seek(at));
    return stream;
  }

  // Runs a feeder into a pipe and reads all it writes.
  QByteArray Feed(TWaveInputStream *stream, int start, int count, TCrc32Base *crc, int &result,
                  std::int64_t &progress) {
    return Feed({{stream, start, count}}, crc, result, progress);
  }
  QByteArray Feed(const std::vector<TFeedPiece> &pieces, TCrc32Base *crc, int &result,
                  std::int64_t &progress) {
    TPipeEnds ends;
    EXPECT_TRUE(CreatePipe(ends));
    progress = 0;
    TWaveStreamWriteThread feeder(
        ends.Write, pieces, crc, [&](TWaveStreamWriteThread &, int frames) { progress += frames; });
    feeder.StartedEvent.Wait();
    QByteArray out;
    char buf[65536];
    std::int64_t n;
    while ((n = ReadPipe(ends.Read, buf, sizeof buf)) > 0) {
      out.append(buf, n);
    }
    CloseHandle(ends.Read);
    JoinThread(feeder);
    result = feeder.Result();
    return out;
  }

  QTemporaryDir dir_;
  TWaveStreamManager manager_;
};

std::uint32_t U32At(const QByteArray &b, int offset) {
  return qFromLittleEndian<std::uint32_t>(b.constData() + offset);
}

QByteArray ExpectedPcm(std::uint64_t first, std::uint64_t count) {
  QByteArray pcm;
  for (std::uint64_t f = first; f < first + count; ++f) {
    for (int c = 0; c < 2; ++c) {
      char le[2];
      qToLittleEndian(static_cast<std::uint16_t>(testsupport::SampleAt(f, c)), le);
      pcm.append(le, 2);
    }
  }
  return pcm;
}

} // namespace

// The header says what the frames are: the format's tag (integer or float), channels, rate and
// depth as the plug-in gave them; a stream too long for its 32-bit sizes says "size unknown"
// (0xFFFFFFFF), which the encoder reads to its end, rather than a wrapped size it would stop at.
TEST(WaveStreamHeader, SaysWhatTheFramesAreAndHowLong) {
  struct Case {
    WaveStreamFormat format;
    std::uint32_t frames;
    std::uint32_t riff, data;
  } cases[] = {
      {{WAVESTREAM_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18}, 1000, 4036, 4000},
      {{WAVESTREAM_FORMAT_PCM, 2, 96000, 576000, 6, 24, 18}, 1000, 6036, 6000},
      {{WAVESTREAM_FORMAT_FLOAT, 1, 48000, 192000, 4, 32, 18}, 7, 64, 28},
      {{WAVESTREAM_FORMAT_PCM, 1, 8000, 8000, 1, 8, 18}, 3, 39, 3},
      // 0xFFFFFFDB bytes is the most a RIFF size of 36 more can count.
      {{WAVESTREAM_FORMAT_PCM, 1, 8000, 8000, 1, 8, 18}, 0xFFFFFFDBu, 0xFFFFFFFFu, 0xFFFFFFDBu},
      {{WAVESTREAM_FORMAT_PCM, 1, 8000, 8000, 1, 8, 18}, 0xFFFFFFDCu, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {{WAVESTREAM_FORMAT_FLOAT, 2, 192000, 1536000, 8, 32, 18},
       600000000u,
       0xFFFFFFFFu,
       0xFFFFFFFFu},
  };
  for (const Case &c : cases) {
    const QByteArray h = MakeWaveStreamHeader(c.format, c.frames);
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 4), c.riff) << c.frames;
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 16), 16u);
    EXPECT_EQ(h.mid(20, 16), QByteArray(reinterpret_cast<const char *>(&c.format), 16));
    EXPECT_EQ(h.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 40), c.data) << c.frames;
  }
}

TEST_F(FeederTest, ThousandFramesMakeAStreamOfHeaderAndExactlyTheirPcm) {
  auto stream = Open(1000);
  int result = 1;
  std::int64_t progress;
  TCrc32EAC crc;
  const QByteArray out = Feed(stream.get(), 0, 1000, &crc, result, progress);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(out.size(), 44 + 4000);
  EXPECT_EQ(out.left(4), QByteArray("RIFF"));
  EXPECT_EQ(U32At(out, 4), 4036u);
  EXPECT_EQ(out.mid(8, 8), QByteArray("WAVEfmt "));
  EXPECT_EQ(U32At(out, 16), 16u);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(out.constData() + 20), 1); // PCM
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(out.constData() + 22), 2);
  EXPECT_EQ(U32At(out, 24), 44100u);
  EXPECT_EQ(U32At(out, 28), 44100u * 4);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(out.constData() + 32), 4);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(out.constData() + 34), 16);
  EXPECT_EQ(out.mid(36, 4), QByteArray("data"));
  EXPECT_EQ(U32At(out, 40), 4000u);
  const QByteArray pcm = ExpectedPcm(0, 1000);
  EXPECT_EQ(out.mid(44), pcm);
  EXPECT_EQ(progress, 1000);
  EXPECT_EQ(crc.GetValue(), crc32(0, reinterpret_cast<const Bytef *>(pcm.constData()), pcm.size()));
}

TEST_F(FeederTest, TracksReadBackToBackAcrossBlocks) {
  // Two ranges, the first longer than one 204800-byte block, read from one stream in order.
  const int first = 70000;
  const int second = 1234;
  auto stream = Open(first + second);
  int result;
  std::int64_t progress;
  const QByteArray a = Feed(stream.get(), 0, first, nullptr, result, progress);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progress, first);
  const QByteArray b = Feed(stream.get(), first, second, nullptr, result, progress);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(a.mid(44), ExpectedPcm(0, first));
  EXPECT_EQ(b.mid(44), ExpectedPcm(first, second));
}

TEST_F(FeederTest, RangeBeyondTheStreamWritesNothing) {
  auto stream = Open(1000);
  int result = 1;
  std::int64_t progress;
  EXPECT_TRUE(Feed(stream.get(), 500, 501, nullptr, result, progress).isEmpty());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progress, 0);
}

TEST_F(FeederTest, ReaderClosingEarlyStopsTheFeeder) {
  auto stream = Open(441000);
  TPipeEnds ends;
  ASSERT_TRUE(CreatePipe(ends));
  CloseHandle(ends.Read);
  TWaveStreamWriteThread feeder(ends.Write, stream.get(), 0, 441000, nullptr, nullptr);
  feeder.StartedEvent.Wait();
  JoinThread(feeder);
  // The encoder took not even the header: the track cannot have been made, whatever the encoder
  // says afterwards.
  EXPECT_EQ(feeder.Result(), -1);
}

TEST_F(FeederTest, BreakFinishesTheCurrentBlockAndClosesTheInput) {
  auto stream = Open(441000);
  TPipeEnds ends;
  ASSERT_TRUE(CreatePipe(ends));
  std::int64_t progress = 0;
  TWaveStreamWriteThread feeder(ends.Write, stream.get(), 0, 441000, nullptr,
                                [&](TWaveStreamWriteThread &, int frames) { progress += frames; });
  feeder.StartedEvent.Wait();
  // The first block cannot fit into the pipe until we read, so the feeder is inside it now.
  feeder.requestInterruption();
  QByteArray out;
  char buf[65536];
  std::int64_t n;
  while ((n = ReadPipe(ends.Read, buf, sizeof buf)) > 0) {
    out.append(buf, n);
  }
  CloseHandle(ends.Read);
  JoinThread(feeder);
  EXPECT_EQ(feeder.Result(), -1);
  EXPECT_LE(out.size(), 44 + kWaveStreamBlockBytes);
  EXPECT_EQ(out.size() == 44 ? 0 : 1, progress > 0 ? 1 : 0);
}

TEST(Feeder, MissingWriteHandleIsRefused) {
  EXPECT_THROW(TWaveStreamWriteThread(-1, nullptr, 0, 0, nullptr, nullptr), TError);
}

namespace {

std::uint32_t Crc32Of(const QByteArray &bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()),
                                          static_cast<uInt>(bytes.size())));
}

QByteArray ImagePcm(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().mid(44) : QByteArray();
}

} // namespace

TEST_F(FeederTest, StreamReachesAnyFrameAndReadsThroughTheCrc) {
  auto stream = Open(100000);
  const QByteArray pcm = ImagePcm(dir_.filePath(QStringLiteral("image.wav")));
  TCrc32EAC crc;
  ASSERT_TRUE(ReadThrough(*stream, 5000, &crc));
  EXPECT_EQ(stream->Position(), 5000u);
  EXPECT_EQ(crc.GetValue(), Crc32Of(pcm.left(5000 * 4)));
  EXPECT_TRUE(ReadThrough(*stream, 5000, &crc)) << "nothing left to read";
  // Back, through the plug-in's Seek.
  ASSERT_TRUE(PositionStream(*stream, 1000));
  char frames[40];
  ASSERT_EQ(stream->Read(frames, 10), 10);
  EXPECT_EQ(QByteArray(frames, 40), pcm.mid(1000 * 4, 40));
  // The end is no frame to seek to: the frames up to it are read and dropped instead.
  ASSERT_TRUE(PositionStream(*stream, 100000));
  EXPECT_EQ(stream->Position(), 100000u);
  EXPECT_FALSE(PositionStream(*stream, 100001));
  EXPECT_FALSE(ReadThrough(*stream, 100001, nullptr));
}

// An image cut short: the plug-in announces what the header promises, and reading stops where
// the file ends.
TEST_F(FeederTest, ReadingStopsWhereAnImageCutShortEnds) {
  auto stream = Open(10000);
  stream.reset();
  const QString path = dir_.filePath(QStringLiteral("image.wav"));
  ASSERT_TRUE(QFile::resize(path, 44 + 6000 * 4));
  stream = manager_.OpenInputStream(path);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->SampleCount, 10000);
  TCrc32EAC crc;
  EXPECT_FALSE(ReadThrough(*stream, 10000, &crc));
  EXPECT_EQ(stream->Position(), 6000u);
  EXPECT_EQ(crc.GetValue(), Crc32Of(ImagePcm(path)));
}

// Per-track parts fed at frame boundaries (an empty track among them) join to the CRC of one
// pass over the whole image, in each of the three modes.
TEST_F(FeederTest, RunCrcPartsJoinToTheOnePassValue) {
  QByteArray pcm;
  for (int frame = 0; frame < 30000; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      // Runs of zero samples in one channel or both, as the zero-skip modes see them.
      const bool silent = (frame / 700) % 3 == channel || (frame / 1900) % 4 == 0;
      const std::int16_t v = silent ? 0 : testsupport::SampleAt(frame, channel);
      char le[2];
      qToLittleEndian(v, le);
      pcm.append(le, 2);
    }
  }
  const int cuts[] = {0, 1234, 1234, 20001, 30000};
  for (int mode : {TCrc32EAC::ModeNormal, TCrc32EAC::ModeZeroSkipLR, TCrc32EAC::ModeZeroSkipL}) {
    SCOPED_TRACE(mode);
    TCrc32EAC whole;
    whole.Mode = mode;
    whole.Update(pcm.constData(), static_cast<std::size_t>(pcm.size()));
    TRunCrc run(mode, 4);
    // Fed out of order, as tracks in work side by side would be.
    for (int part : {2, 0, 3, 1}) {
      const QByteArray bytes = pcm.mid(cuts[part] * 4, (cuts[part + 1] - cuts[part]) * 4);
      run.Part(part).Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    EXPECT_EQ(run.GetValue(), whole.GetValue());
    EXPECT_EQ(TRunCrc(mode, 3).GetValue(), TCrc32EAC().GetValue()) << "nothing read";
  }
}

// A track of two pieces (the end of one file and the start of the next) goes out as one WAV
// stream: one header for both, the first piece's frames, then the second's; the CRC gets exactly
// those frames.
TEST_F(FeederTest, TwoPiecesGoOutAsOneStream) {
  auto a = Open(10000);
  auto b = OpenSecond(8000, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(PositionStream(*a, 7000));
  TCrc32EAC crc;
  int result = -1;
  std::int64_t progress = 0;
  const QByteArray out = Feed({{a.get(), 7000, 3000}, {b.get(), 0, 1500}}, &crc, result, progress);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progress, 4500);
  ASSERT_EQ(out.size(), 44 + 4500 * 4);
  EXPECT_EQ(U32At(out, 40), 4500u * 4);
  const QByteArray pcm = ExpectedPcm(7000, 3000) + ExpectedPcm(0, 1500);
  EXPECT_TRUE(out.mid(44) == pcm);
  EXPECT_EQ(crc.GetValue(), Crc32Of(pcm));
}

// What a feeder left of a track's pieces is read through the CRC from where each stream stands;
// after a short read of the feeder those frames count as missing even when a second read gets
// them, since the encoder's input was cut.
TEST_F(FeederTest, TrackInputReadsTheRestOfItsPieces) {
  const QString first = dir_.filePath(QStringLiteral("first.wav"));
  const QString second = dir_.filePath(QStringLiteral("second.wav"));
  ASSERT_TRUE(testsupport::WriteTestWav(first, 10000));
  ASSERT_TRUE(testsupport::WriteTestWav(second, 8000));
  const TTrackAudio audio = {{first, 7000, 3000}, {second, 0, 1500}};
  for (const bool audioEnded : {false, true}) {
    TTrackInput input(manager_, audio);
    const std::vector<TFeedPiece> pieces = input.FeedPieces();
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_TRUE(PositionStream(*pieces[0].Stream, 8200)) << "the feeder stopped 1200 frames in";
    TCrc32EAC crc;
    EXPECT_EQ(input.ReadRest(&crc, audioEnded), audioEnded ? 1800u + 1500u : 0u);
    EXPECT_EQ(crc.GetValue(), Crc32Of(ExpectedPcm(8200, 1800) + ExpectedPcm(0, 1500)));
    EXPECT_EQ(pieces[1].Stream->Position(), 1500u);
  }
  EXPECT_EQ(TTrackInput(manager_, audio).ReadRest(nullptr, false), 0u) << "no CRC: nothing read";
}
