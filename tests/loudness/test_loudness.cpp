// TLoudnessMeter and the ReplayGain values: checked against ffmpeg's ebur128 filter on the same
// PCM, for single tracks and for an album measured as the concatenation of its tracks.
#include "loudness/loudnessmeter.h"
#include "loudness/replaygain.h"
#include "plugin-wav/wavbuilder.h"
#include "support/encodedaudio.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sweep with noise, of the given amplitude (1.0 full scale), as 16-bit stereo at 44100 Hz.
QByteArray Signal16(double amplitude, int frames, std::uint32_t seed) {
  QByteArray out;
  // Each frame takes 4 bytes: two channels of 2-byte samples.
  out.reserve(frames * 4);
  // Unsigned arithmetic wraps modulo 2^32, so any seed gives a valid start state, and different
  // seeds give different noise streams.
  std::uint32_t x = seed * 2654435761u + 1;
  for (int i = 0; i < frames; ++i) {
    // The slow envelope runs between 0.2 and 1.0, and its rate depends on the seed. This varies
    // each track's loudness over time rather than keeping it at one level.
    const double envelope = 0.6 + 0.4 * std::sin(i * 0.00007 * seed);
    for (int c = 0; c < 2; ++c) {
      // One generator step per sample, shared by both channels, so left and right get different
      // noise.
      x = x * 1103515245u + 12345u;
      // The top 16 bits scaled to [0, 1), centred and shrunk, give noise in [-0.05, 0.05).
      const double noise = (static_cast<double>(x >> 16) / 65536.0 - 0.5) * 0.1;
      // The phase step grows with i, so the tone sweeps upward in pitch. The second channel is
      // shifted by 0.7 radians.
      const double tone = std::sin(i * (0.02 + 0.00000002 * i) + c * 0.7);
      // At amplitude 0.97 the peak, 0.97 × 1.0 × 1.05 ≈ 1.02, goes past full scale and is clamped.
      // At 0.9 it reaches at most 0.945.
      const double v = std::clamp(amplitude * envelope * (tone + noise), -1.0, 1.0);
      // Scaling by 32767 maps +1.0 to 32767 and -1.0 to -32767, so the result always fits in
      // int16.
      const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
      // Samples are stored little-endian, low byte first, as in WAV data.
      out.append(static_cast<char>(s & 0xFF));
      out.append(static_cast<char>((s >> 8) & 0xFF));
    }
  }
  return out;
}

struct TFilterResult {
  bool ok = false;
  double Integrated = 0; // LUFS
  double PeakDb = 0;     // dBFS
  QString Output;
};

// ffmpeg's ebur128 filter over a WAV file.
TFilterResult FfmpegEbur128(const QString &wav, bool truePeak) {
  TFilterResult r;
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  // Without ffmpeg, ok stays false and the caller's ASSERT reports it.
  if (ffmpeg.isEmpty())
    return r;
  QString out;
  if (!encodedaudio::Run(
          ffmpeg,
          {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"), wav,
           QStringLiteral("-af"),
           truePeak ? QStringLiteral("ebur128=peak=true") : QStringLiteral("ebur128=peak=sample"),
           QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
          &out))
    return r;
  r.Output = out;
  // The values are read only after the last "Summary:", so earlier log lines cannot match the
  // patterns.
  const qsizetype summary = out.lastIndexOf(QStringLiteral("Summary:"));
  const QString tail = out.mid(summary);
  const auto i = QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS")).match(tail);
  const auto p = QRegularExpression(QStringLiteral("Peak:\\s+(-?[0-9.]+|-inf) dBFS")).match(tail);
  // If summary is -1, mid() returns the whole log, so the summary < 0 check is what rejects a log
  // that has no summary.
  if (summary < 0 || !i.hasMatch() || !p.hasMatch())
    return r;
  r.Integrated = i.captured(1).toDouble();
  r.PeakDb = p.captured(1).toDouble();
  r.ok = true;
  return r;
}

WaveStreamFormat Stereo16() {
  return encodedaudio::Pcm(2, 44100, 16);
}

// Hands pcm to the meter in blocks of `block` frames.
void Feed(TLoudnessMeter &meter, const WaveStreamFormat &format, const QByteArray &pcm,
          std::size_t block = 4410) {
  // A trailing partial frame is ignored, since the integer division drops it.
  const std::size_t frames = pcm.size() / format.blockAlign;
  // Begin is told how many frames will follow. End with fewer frames than announced leaves the
  // meter unmeasured.
  meter.Begin(format, frames);
  for (std::size_t at = 0; at < frames; at += block) {
    // The last block may be short. For 7 s (308700 frames) in blocks of 4108, there are 75 full
    // blocks and a final 600.
    const std::size_t n = std::min(block, frames - at);
    meter.Block(pcm.constData() + at * format.blockAlign, n * format.blockAlign);
  }
  meter.End();
}

// Db(1.0) is 0 and Db(0.5) ≈ -6.02. Zero gives -inf.
double Db(double linear) {
  return 20.0 * std::log10(linear);
}

class Loudness : public testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp stops the test before its body runs.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        << "ffmpeg is not installed (Debian package ffmpeg)";
    ASSERT_TRUE(dir_.isValid());
  }
  QString WriteWav(const QString &name, const QByteArray &pcm) {
    const QString path = dir_.filePath(name);
    // EXPECT records a failed write but still returns the path, so ffmpeg's error surfaces in
    // ff.Output.
    EXPECT_TRUE(WriteBytes(path, encodedaudio::WavFile(Stereo16(), pcm)));
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(Loudness, TracksAndAlbumAgreeWithFfmpeg) {
  // Three tracks of an album, loud, quiet and in between, of different lengths.
  const struct {
    double amplitude;
    int seconds;
  } tracks[] = {{0.9, 7}, {0.08, 5}, {0.35, 9}};
  std::vector<std::unique_ptr<TLoudnessMeter>> meters;
  QByteArray album;
  // seed is incremented before Feed, so the block sizes are 4108, 4885 and 5662 frames. None of
  // these divides a track evenly.
  std::uint32_t seed = 3;
  for (const auto &t : tracks) {
    const QByteArray pcm = Signal16(t.amplitude, t.seconds * 44100, seed++);
    album.append(pcm);
    auto meter = std::make_unique<TLoudnessMeter>();
    Feed(*meter, Stereo16(), pcm, 1000 + seed * 777);
    ASSERT_TRUE(meter->Measured()) << meter->Failure().toStdString();
    const auto gain = TrackReplayGain(*meter);
    ASSERT_TRUE(gain);
    const TFilterResult ff =
        FfmpegEbur128(WriteWav(QStringLiteral("t%1.wav").arg(seed), pcm), false);
    ASSERT_TRUE(ff.ok) << ff.Output.toStdString();
    SCOPED_TRACE(t.amplitude);
    // The gain brings the track to -18 LUFS. For example, an integrated -10.5 LUFS gives a gain of
    // -7.5 dB.
    EXPECT_NEAR(gain->Gain, -18.0 - ff.Integrated, 0.1);
    // ffmpeg prints the peak with one decimal.
    EXPECT_NEAR(Db(gain->Peak), ff.PeakDb, 0.06);
    meters.push_back(std::move(meter));
  }
  // The tracks' gains differ widely, so an album value that is any one track's would show.
  std::vector<const TLoudnessMeter *> all;
  for (const auto &m : meters)
    all.push_back(m.get());
  const auto albumGain = AlbumReplayGain(all);
  ASSERT_TRUE(albumGain);
  const TFilterResult ff = FfmpegEbur128(WriteWav(QStringLiteral("album.wav"), album), false);
  ASSERT_TRUE(ff.ok) << ff.Output.toStdString();
  EXPECT_NEAR(albumGain->Gain, -18.0 - ff.Integrated, 0.1);
  EXPECT_NEAR(Db(albumGain->Peak), ff.PeakDb, 0.06);
  // The album peak is the largest track peak. The 0.9-amplitude first track holds it, so the two
  // must be equal exactly.
  EXPECT_DOUBLE_EQ(albumGain->Peak, meters[0]->Peak());
  for (const auto &m : meters)
    EXPECT_GT(std::abs(TrackReplayGain(*m)->Gain - albumGain->Gain), 0.5);
}

TEST_F(Loudness, TruePeakAgreesWithFfmpeg) {
  // Near full scale, peaks between samples can exceed every sample, which is where true and sample
  // peak part.
  const QByteArray pcm = Signal16(0.97, 6 * 44100, 11);
  TLoudnessMeter sample(false), truePeak(true);
  Feed(sample, Stereo16(), pcm);
  Feed(truePeak, Stereo16(), pcm);
  ASSERT_TRUE(truePeak.Measured());
  const TFilterResult ff = FfmpegEbur128(WriteWav(QStringLiteral("tp.wav"), pcm), true);
  ASSERT_TRUE(ff.ok) << ff.Output.toStdString();
  // The oversampled peak includes the sample points, so it cannot be lower.
  EXPECT_GE(truePeak.Peak(), sample.Peak());
  // Two oversampling filters: within a tenth of a dB (plus ffmpeg's rounding).
  EXPECT_NEAR(Db(truePeak.Peak()), ff.PeakDb, 0.15);
  // The peak mode must not change the loudness result.
  EXPECT_NEAR(truePeak.Loudness(), sample.Loudness(), 1e-9);
}

// Each sample format of the same signal measures the same.
TEST(LoudnessFormats, EveryIntegerWidthAndFloat) {
  const int frames = 3 * 44100;
  const QByteArray pcm16 = Signal16(0.5, frames, 5);
  TLoudnessMeter reference;
  Feed(reference, Stereo16(), pcm16);
  ASSERT_TRUE(reference.Measured());
  // -32 stands for 32-bit float, the sign choosing the float variant of the same width.
  for (int bits : {8, 24, 32, -32}) {
    SCOPED_TRACE(bits);
    WaveStreamFormat f = encodedaudio::Pcm(2, 44100, std::abs(bits));
    if (bits < 0)
      f.formatTag = 3;
    QByteArray pcm;
    // There are two samples per frame, read back from the 16-bit little-endian bytes.
    for (int i = 0; i < frames * 2; ++i) {
      const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm16[2 * i]) |
                                               (static_cast<std::uint8_t>(pcm16[2 * i + 1]) << 8));
      if (bits == 8) {
        // 8-bit WAV is unsigned with offset 128: s = -32768 gives 0. The low byte is lost, hence
        // the wider tolerances below.
        pcm.append(static_cast<char>((s >> 8) + 128));
      } else if (bits == 24) {
        // Shifting into the upper bits keeps the value relative to full scale: s = 1000 becomes
        // 256000 out of 2^23.
        const std::int32_t v = s * 256;
        for (int b = 0; b < 3; ++b)
          pcm.append(static_cast<char>(v >> (8 * b)));
      } else if (bits == 32) {
        const std::int32_t v = s * 65536;
        for (int b = 0; b < 4; ++b)
          pcm.append(static_cast<char>(v >> (8 * b)));
      } else {
        // Dividing by 32768 matches the integer full scale 2^15, so every width yields the same
        // level.
        const float v = s / 32768.0f;
        pcm.append(reinterpret_cast<const char *>(&v), 4);
      }
    }
    TLoudnessMeter meter;
    Feed(meter, f, pcm, 777);
    ASSERT_TRUE(meter.Measured()) << meter.Failure().toStdString();
    EXPECT_NEAR(meter.Loudness(), reference.Loudness(), bits == 8 ? 0.05 : 1e-6);
    EXPECT_NEAR(meter.Peak(), reference.Peak(), bits == 8 ? 0.01 : 1e-6);
  }
}

TEST(LoudnessFailures, NoValuesWithoutAWholeMeasurement) {
  const QByteArray pcm = Signal16(0.5, 44100, 2);
  // Frames missing at the end.
  TLoudnessMeter cut;
  // Ten more frames are announced than are fed.
  cut.Begin(Stereo16(), 44100 + 10);
  cut.Block(pcm.constData(), pcm.size());
  cut.End();
  EXPECT_FALSE(cut.Measured());
  EXPECT_FALSE(cut.Failure().isEmpty());
  EXPECT_FALSE(TrackReplayGain(cut));
  // Broken off: End never comes.
  TLoudnessMeter broken;
  broken.Begin(Stereo16(), 44100);
  broken.Block(pcm.constData(), pcm.size() / 2);
  EXPECT_FALSE(broken.Measured());
  // A format the meter does not read.
  TLoudnessMeter odd;
  WaveStreamFormat f = encodedaudio::Pcm(2, 44100, 16);
  // A 12-bit sample width is one the meter does not read.
  f.bitsPerSample = 12;
  odd.Begin(f, 10);
  odd.End();
  EXPECT_FALSE(odd.Measured());
  EXPECT_TRUE(odd.Failure().contains(QStringLiteral("12 bit")));
  // An album with one track that was not measured has no album value at all.
  TLoudnessMeter good;
  Feed(good, Stereo16(), pcm);
  ASSERT_TRUE(good.Measured());
  EXPECT_TRUE(AlbumReplayGain({&good}));
  EXPECT_FALSE(AlbumReplayGain({&good, &cut}));
  EXPECT_FALSE(AlbumReplayGain({&good, &broken}));
  // An empty album has no value either.
  EXPECT_FALSE(AlbumReplayGain({}));
  // Silence has no loudness to correct.
  TLoudnessMeter silent;
  // 44100 × 4 zero bytes is 44100 stereo 16-bit frames, one second of silence.
  Feed(silent, Stereo16(), QByteArray(44100 * 4, '\0'));
  EXPECT_TRUE(silent.Measured());
  EXPECT_FALSE(TrackReplayGain(silent));
  EXPECT_DOUBLE_EQ(silent.Peak(), 0.0);
}

TEST(ReplayGainTexts, AsPlayersReadThem) {
  EXPECT_EQ(FormatReplayGain(-6.5249), QStringLiteral("-6.52 dB"));
  EXPECT_EQ(FormatReplayGain(-6.526), QStringLiteral("-6.53 dB"));
  EXPECT_EQ(FormatReplayGain(3.1), QStringLiteral("3.10 dB"));
  // -0.004 rounds to zero and is printed without a minus sign.
  EXPECT_EQ(FormatReplayGain(-0.004), QStringLiteral("0.00 dB"));
  // The peak is printed as a linear value with six decimals.
  EXPECT_EQ(FormatReplayPeak(0.9885471), QStringLiteral("0.988547"));
  EXPECT_EQ(FormatReplayPeak(1.0), QStringLiteral("1.000000"));
}

} // namespace
