// kplwavpack.kpl as the host meets it: the conformance suite on a file the real `wavpack` made;
// every bit depth, channel count and rate decoded to exactly the PCM it was made from; hybrid
// files with and without their correction file; damage and an MD5 that does not match reported;
// and its about page.
#include "support/encodedaudio.h"
#include "support/kplconformance.h"
#include "support/kplmodule.h"
#include "support/pluginabout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstring>

using namespace encodedaudio;

namespace {

const QString kPlugin = TKplModule::Built("kplwavpack.kpl");

// `frames` of the tone in `format`, encoded by wavpack into dir/name (with an MD5 of the audio).
TKplSample MakeWavPack(const QString &dir, const char *name, const WaveStreamFormat &format,
                       int frames, const QStringList &options = {}) {
  return EncodedSample(
      dir, QLatin1String(name), format, frames, QStringLiteral("wavpack"),
      [&](const QString &wav, const QString &out) {
        return QStringList{"-q", "-y", "-m"} + options + QStringList{wav, "-o", out};
      });
}

// 32-bit floating point audio of `frames` frames of `channels` channels, made into a float WAV
// and encoded by wavpack into dir/name; the float bytes it was made from.
QByteArray MakeFloatWavPack(const QString &dir, const char *name, int channels, int frames) {
  const QString floatWav = QDir(dir).filePath(QStringLiteral("float.wav"));
  QByteArray floats;
  for (int i = 0; i < frames * channels; ++i) {
    const float v = static_cast<float>(i % 200) / 400.0f - 0.25f;
    floats.append(reinterpret_cast<const char *>(&v), 4);
  }
  EXPECT_TRUE(WriteBytes(
      floatWav, BuildWav({{"fmt ", FmtBody(3, static_cast<std::uint16_t>(channels), 44100, 32)},
                          {"data", floats}})));
  EXPECT_TRUE(Run(QStringLiteral("wavpack"),
                  {"-q", "-y", "-m", floatWav, "-o", QDir(dir).filePath(QLatin1String(name))}));
  return floats;
}

// Damaged, truncated and mislabelled files, each named .wv.
std::vector<std::string> RefusedWavPack(const QString &dir) {
  const WaveStreamFormat cd = Pcm(2, 44100, 16);
  const QByteArray good = FileBytes(MakeWavPack(dir, "good.wv", cd, 30000).Path);
  return {
      PutFile(dir, "wav-named.wv", WavFile(cd, TonePcm(cd, 1000))),
      PutFile(dir, "empty.wv", QByteArray()),
      PutFile(dir, "header-only.wv", good.left(32)),
      PutFile(dir, "truncated-half.wv", good.left(good.size() / 2)),
      PutFile(dir, "truncated-last-byte.wv", good.left(good.size() - 1)),
      PutFile(dir, "flac-named.wv", QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(34, '\x11')),
  };
}

INSTANTIATE_TEST_SUITE_P(Kplwavpack, KplConformance,
                         ::testing::Values(TKplConformance{"kplwavpack", kPlugin,
                                                           [](const QString &dir) {
                                                             return MakeWavPack(dir, "sample.wv",
                                                                                Pcm(2, 44100, 16),
                                                                                3 * 44100);
                                                           },
                                                           RefusedWavPack}),
                         KplConformanceName);

class Kplwavpack : public KplPluginTest {
protected:
  Kplwavpack() : KplPluginTest(kPlugin) {}
};

TEST_F(Kplwavpack, DescribesItself) {
  WaveStreamCaps caps{};
  P().GetCaps(&caps);
  EXPECT_STREQ(caps.name, "WavPack Wave Stream");
  EXPECT_EQ(+caps.flags, WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS);
  ASSERT_EQ(P().GetFileTypeCount(), 1);
  WaveStreamFileType type{};
  ASSERT_EQ(P().GetFileTypeInfo(0, &type), 1);
  EXPECT_STREQ(type.extension, ".wv");
  EXPECT_STREQ(type.description, "WavPack File");
  EXPECT_EQ(+type.flags, WAVESTREAM_TYPE_INPUT);
  EXPECT_EQ(P().CreateStream, nullptr) << "input only";
}

TEST_F(Kplwavpack, DecodesEveryDepthChannelCountAndRateExactly) {
  struct Case {
    int channels;
    std::uint32_t rate;
    int bits;
    int frames;
    QStringList options;
  };
  const Case cases[] = {
      {2, 44100, 16, 44100, {}},       {1, 44100, 16, 20000, {"-f"}}, {2, 44100, 24, 30000, {"-h"}},
      {1, 96000, 24, 50000, {"-hh"}},  {2, 48000, 8, 12345, {}},      {1, 22050, 8, 4097, {"-x"}},
      {2, 32000, 32, 9000, {}},        {6, 48000, 16, 5000, {}},      {2, 44100, 16, 1, {}},
      {2, 192000, 24, 40000, {"-x3"}},
  };
  for (const Case &c : cases) {
    const WaveStreamFormat format = Pcm(c.channels, c.rate, c.bits);
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.rate) + " Hz " +
                 std::to_string(c.bits) + " bits");
    const TKplSample sample = MakeWavPack(dir.path(), "depth.wv", format, c.frames, c.options);
    WaveStreamFormat got{};
    WaveStreamHandle h = P().OpenStream(sample.Path.c_str(), &got);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(&got, &format, sizeof got), 0);
    EXPECT_EQ(P().GetSampleCount(h), c.frames);
    EXPECT_EQ(P().CloseStream(h), 1);
    int last = 0;
    EXPECT_TRUE(ReadFile(sample.Path, format.blockAlign, last) == sample.Frames);
    EXPECT_EQ(last, 0);
  }
}

// Float audio comes through as the float samples it was made from, marked as float (tag 3), its
// MD5 checked on the way.
TEST_F(Kplwavpack, FloatFilesComeThroughAsFloat) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const QByteArray floats = MakeFloatWavPack(dir.path(), "float.wv", channels, 3001);
    const std::string path =
        QFile::encodeName(dir.filePath(QStringLiteral("float.wv"))).toStdString();
    WaveStreamFormat got{};
    WaveStreamHandle h = P().OpenStream(path.c_str(), &got);
    ASSERT_NE(h, nullptr);
    WaveStreamFormat expected = Pcm(channels, 44100, 32);
    expected.formatTag = WAVESTREAM_FORMAT_FLOAT;
    EXPECT_TRUE(SameFormat(got, expected)) << Show(got);
    EXPECT_EQ(P().GetSampleCount(h), 3001);
    EXPECT_EQ(P().CloseStream(h), 1);
    int last = 0;
    EXPECT_TRUE(ReadFile(path, expected.blockAlign, last) == floats);
    EXPECT_EQ(last, 0);
  }
}

// A hybrid file is lossless only together with its correction file: with it, the exact PCM and
// the MD5 checked; without it, the lossy audio, which no MD5 can vouch for, still reads.
TEST_F(Kplwavpack, HybridFilesReadWithAndWithoutTheirCorrectionFile) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const TKplSample sample = MakeWavPack(dir.path(), "hybrid.wv", format, 2 * 44100, {"-b3", "-c"});
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("hybrid.wvc"))));
  int last = 0;
  EXPECT_TRUE(ReadFile(sample.Path, 4, last) == sample.Frames);
  EXPECT_EQ(last, 0);

  ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("hybrid.wvc"))));
  const QByteArray lossy = ReadFile(sample.Path, 4, last);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(lossy.size(), sample.Frames.size());
  EXPECT_FALSE(lossy == sample.Frames) << "3 bits per sample cannot carry this tone exactly";
}

// Damage inside the audio fails the block's checksum; an MD5 that does not match the audio
// fails the read of the last frames. Either way nothing past it is delivered, and what came
// before is the audio as it was made.
TEST_F(Kplwavpack, DamageAndAForeignMd5AreReported) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const TKplSample sample = MakeWavPack(dir.path(), "md5.wv", format, 5 * 44100);
  const QByteArray bytes = FileBytes(sample.Path);
  int last = 0;
  int opened = 0;
  // In the audio: the middle, three quarters in, and the last audio block (the file ends in a
  // 56-byte block of metadata, the MD5 among it).
  for (qsizetype at : {bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 200}) {
    SCOPED_TRACE("byte " + std::to_string(at));
    QByteArray damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const QByteArray delivered = ReadFile(PutFile(dir.path(), "damaged.wv", damaged), 4, last);
    EXPECT_NE(last, 0) << "the damage is reported";
    opened += last == -1;
    EXPECT_TRUE(sample.Frames.startsWith(delivered));
  }
  EXPECT_GT(opened, 0) << "the damage was met while reading at least once";

  // The MD5 the file carries, found by its value, changed in one bit.
  const QByteArray md5 = QCryptographicHash::hash(sample.Frames, QCryptographicHash::Md5);
  const qsizetype at = bytes.indexOf(md5);
  ASSERT_GE(at, 0) << "wavpack -m stores the MD5 of the audio";
  QByteArray foreign = bytes;
  foreign[at + 5] = static_cast<char>(foreign[at + 5] ^ 0x01);
  const QByteArray delivered = ReadFile(PutFile(dir.path(), "foreign-md5.wv", foreign), 4, last);
  EXPECT_NE(last, 0);
  EXPECT_LT(delivered.size(), sample.Frames.size());
  EXPECT_TRUE(sample.Frames.startsWith(delivered));
}

TEST_F(Kplwavpack, AboutPageShowsItsVersionAndLibwavpacks) {
  const TAboutPageTexts texts = ShowAboutPage(P());
  EXPECT_EQ(texts.Caption, QStringLiteral("WavPack(.wv)ファイル用プラグイン"));
  EXPECT_EQ(texts.Description, QStringLiteral("WavPack wave-stream plug-in"));
  EXPECT_EQ(texts.LibraryCaption, QStringLiteral("libwavpackバージョン ："));
  EXPECT_TRUE(texts.LibraryVersion.startsWith(QStringLiteral("5.")))
      << texts.LibraryVersion.toStdString();
}

} // namespace
