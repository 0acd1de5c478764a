// kplflac.kpl as the host meets it: the conformance suite on a file the real `flac` made; every
// bit depth, channel count and rate decoded to exactly the PCM it was made from; damage inside
// the audio and a stream whose MD5 does not match reported, never passed on as audio; and its
// about page.
#include "support/encodedaudio.h"
#include "support/kplconformance.h"
#include "support/kplmodule.h"
#include "support/pluginabout.h"

#include <QDir>
#include <QFile>
#include <cstring>

using namespace encodedaudio;

namespace {

const QString kPlugin = TKplModule::Built("kplflac.kpl");

// `frames` of the tone in `format`, encoded by flac into dir/name.
TKplSample MakeFlac(const QString &dir, const char *name, const WaveStreamFormat &format,
                    int frames, const QStringList &options = {}) {
  return EncodedSample(
      dir, QLatin1String(name), format, frames, QStringLiteral("flac"),
      [&](const QString &wav, const QString &out) {
        return QStringList{"--silent", "--force", "-o", out} + options + QStringList{wav};
      });
}

// Damaged, truncated and mislabelled files, each named .flac.
std::vector<std::string> RefusedFlac(const QString &dir) {
  const WaveStreamFormat cd = Pcm(2, 44100, 16);
  const QByteArray good = FileBytes(MakeFlac(dir, "good.flac", cd, 30000).Path);
  QByteArray noMarker = good;
  noMarker[0] = 'f';
  noMarker[1] = 'l';
  QByteArray unknownLength = good;
  // STREAMINFO's total sample count (36 bits from bit 4 of byte 13 of the block) set to 0.
  unknownLength[8 + 13] = static_cast<char>(unknownLength[8 + 13] & 0xF0);
  for (int i = 8 + 14; i < 8 + 18; ++i)
    unknownLength[i] = 0;
  return {
      PutFile(dir, "wav-named.flac", WavFile(cd, TonePcm(cd, 1000))),
      PutFile(dir, "empty.flac", QByteArray()),
      PutFile(dir, "marker-only.flac", QByteArray("fLaC")),
      PutFile(dir, "truncated-half.flac", good.left(good.size() / 2)),
      PutFile(dir, "truncated-last-byte.flac", good.left(good.size() - 1)),
      PutFile(dir, "no-marker.flac", noMarker),
      PutFile(dir, "unknown-length.flac", unknownLength),
      PutFile(dir, "text.flac", QByteArray("fLaC is how it starts, and nothing after it is FLAC")),
  };
}

INSTANTIATE_TEST_SUITE_P(Kplflac, KplConformance,
                         ::testing::Values(TKplConformance{"kplflac", kPlugin,
                                                           [](const QString &dir) {
                                                             return MakeFlac(dir, "sample.flac",
                                                                             Pcm(2, 44100, 16),
                                                                             3 * 44100);
                                                           },
                                                           RefusedFlac}),
                         KplConformanceName);

class Kplflac : public KplPluginTest {
protected:
  Kplflac() : KplPluginTest(kPlugin) {}

  // Reads from the position on in 4410-frame calls; stops at the end or the first failure,
  // whose result is left in `last`.
  QByteArray ReadAll(WaveStreamHandle h, int align, int &last) {
    QByteArray all;
    std::vector<char> buffer(static_cast<std::size_t>(4410) * align);
    while ((last = P().Read(h, buffer.data(), 4410)) > 0)
      all.append(buffer.data(), static_cast<qsizetype>(last) * align);
    return all;
  }
};

TEST_F(Kplflac, DescribesItself) {
  WaveStreamCaps caps{};
  P().GetCaps(&caps);
  EXPECT_STREQ(caps.name, "FLAC Wave Stream");
  EXPECT_EQ(+caps.flags, WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS);
  ASSERT_EQ(P().GetFileTypeCount(), 1);
  WaveStreamFileType type{};
  ASSERT_EQ(P().GetFileTypeInfo(0, &type), 1);
  EXPECT_STREQ(type.extension, ".flac");
  EXPECT_STREQ(type.description, "FLAC File");
  EXPECT_EQ(+type.flags, WAVESTREAM_TYPE_INPUT);
  EXPECT_EQ(P().CreateStream, nullptr) << "input only";
  EXPECT_EQ(P().Write, nullptr);
}

TEST_F(Kplflac, DecodesEveryDepthChannelCountAndRateExactly) {
  struct Case {
    int channels;
    std::uint32_t rate;
    int bits;
    int frames;
    QStringList options;
  };
  const Case cases[] = {
      {2, 44100, 16, 44100, {}},      {1, 44100, 16, 20000, {}},
      {2, 44100, 24, 30000, {}},      {1, 96000, 24, 50000, {"-8"}},
      {2, 48000, 8, 12345, {}},       {1, 22050, 8, 4097, {"-0"}},
      {2, 32000, 32, 9000, {}},       {6, 48000, 16, 5000, {"--channel-map=none"}},
      {2, 44100, 16, 1, {}},          {2, 44100, 16, 4096 * 3, {"--blocksize=1152"}},
      {2, 192000, 24, 40000, {"-5"}},
  };
  for (const Case &c : cases) {
    const WaveStreamFormat format = Pcm(c.channels, c.rate, c.bits);
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.rate) + " Hz " +
                 std::to_string(c.bits) + " bits");
    const TKplSample sample = MakeFlac(dir.path(), "depth.flac", format, c.frames, c.options);
    WaveStreamFormat got{};
    WaveStreamHandle h = P().OpenStream(sample.Path.c_str(), &got);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(&got, &format, sizeof got), 0);
    EXPECT_EQ(P().GetSampleCount(h), c.frames);
    int last = 0;
    EXPECT_TRUE(ReadAll(h, format.blockAlign, last) == sample.Frames);
    EXPECT_EQ(last, 0);
    // And once more from a frame in the middle, after the whole stream was read.
    const int middle = c.frames / 2;
    ASSERT_EQ(P().Seek(h, static_cast<std::uint32_t>(middle)), middle);
    EXPECT_TRUE(ReadAll(h, format.blockAlign, last) ==
                sample.Frames.mid(static_cast<qsizetype>(middle) * format.blockAlign));
    EXPECT_EQ(P().CloseStream(h), 1);
  }
}

// Audio of fewer bits than whole bytes (12 and 20 bits) comes left-justified in 16 and 24 bits,
// as the WAV it was made from held it, and its MD5 (over the 12- or 20-bit values) still checks.
TEST_F(Kplflac, AudioOfOddBitDepthsComesLeftJustified) {
  for (const auto &[container, valid] : {std::pair{16, 12}, std::pair{24, 20}}) {
    SCOPED_TRACE(std::to_string(valid) + " bits in " + std::to_string(container));
    const WaveStreamFormat format = Pcm(2, 44100, container);
    QByteArray frames = TonePcm(format, 20000);
    const int bytes = container / 8, unused = container - valid;
    for (qsizetype i = 0; i < frames.size(); i += bytes)
      frames[i] = static_cast<char>(frames[i] & ~((1 << unused) - 1));
    const QString wav = dir.filePath(QStringLiteral("odd.wav"));
    const QString flac = dir.filePath(QStringLiteral("odd.flac"));
    ASSERT_TRUE(WriteBytes(wav, BuildWav({{"fmt ", ExtensibleFmtBody(2, 44100, container, valid)},
                                          {"data", frames}})));
    QString errors;
    ASSERT_TRUE(encodedaudio::Run(QStringLiteral("flac"), {"--silent", "--force", "-o", flac, wav},
                                  &errors))
        << errors.toStdString();
    WaveStreamFormat got{};
    WaveStreamHandle h = P().OpenStream(QFile::encodeName(flac).constData(), &got);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(SameFormat(got, format)) << Show(got);
    int last = 0;
    EXPECT_TRUE(ReadAll(h, format.blockAlign, last) == frames);
    EXPECT_EQ(last, 0) << "the MD5 matched";
    EXPECT_EQ(P().CloseStream(h), 1);
  }
}

// A flipped byte inside the audio: the frame's CRC no longer matches. Everything before the
// damaged frame comes out as it was made; from there on every Read fails.
TEST_F(Kplflac, AFlippedByteInTheAudioIsReported) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const TKplSample sample = MakeFlac(dir.path(), "flipped.flac", format, 5 * 44100);
  QByteArray bytes = FileBytes(sample.Path);
  int opened = 0;
  for (qsizetype at : {bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 40}) {
    SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(bytes.size()));
    QByteArray damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const std::string path = PutFile(dir.path(), "damaged.flac", damaged);
    WaveStreamHandle h = P().OpenStream(path.c_str(), nullptr);
    if (!h)
      continue; // refused when opened: as good as reported
    ++opened;
    int last = 0;
    const QByteArray delivered = ReadAll(h, 4, last);
    EXPECT_EQ(last, -1) << "the damage is reported";
    EXPECT_LT(delivered.size(), sample.Frames.size());
    EXPECT_TRUE(sample.Frames.startsWith(delivered)) << "what came out before it is the audio";
    std::vector<char> buffer(4 * 10);
    EXPECT_EQ(P().Read(h, buffer.data(), 10), -1) << "and nothing after it";
    EXPECT_EQ(P().CloseStream(h), 1);
  }
  EXPECT_GT(opened, 0) << "the damage was met while reading at least once";
}

// The MD5 in STREAMINFO does not match the audio (every frame's CRC does): reading the file to
// its end fails on the last frames instead of passing them on as good audio, through the host
// as well.
TEST_F(Kplflac, AStreamWhoseMd5DoesNotMatchFailsAtItsEnd) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const int frames = 3 * 44100;
  const TKplSample sample = MakeFlac(dir.path(), "md5.flac", format, frames);
  QByteArray bytes = FileBytes(sample.Path);
  // "fLaC", the block header, then the MD5 at bytes 18 to 33 of STREAMINFO.
  bytes[8 + 20] = static_cast<char>(bytes[8 + 20] ^ 0x01);
  const std::string path = PutFile(dir.path(), "bad-md5.flac", bytes);

  WaveStreamHandle h = P().OpenStream(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  int last = 0;
  const QByteArray delivered = ReadAll(h, 4, last);
  EXPECT_EQ(last, -1);
  EXPECT_LT(delivered.size(), sample.Frames.size());
  EXPECT_GE(delivered.size(), sample.Frames.size() - 4096 * 4 * 2) << "failed at the end";
  EXPECT_TRUE(sample.Frames.startsWith(delivered));
  // Read again from the start: the same verdict.
  ASSERT_EQ(P().Seek(h, 0), 0);
  ReadAll(h, 4, last);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(P().CloseStream(h), 1);

  // The sum without a fault: the same file with its MD5 intact reads to the end.
  WaveStreamHandle good = P().OpenStream(sample.Path.c_str(), nullptr);
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(ReadAll(good, 4, last) == sample.Frames);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(P().CloseStream(good), 1);

  // A file made without an MD5 (all zero) has nothing to check against and reads to its end.
  QByteArray noMd5 = FileBytes(sample.Path);
  for (int i = 8 + 18; i < 8 + 34; ++i)
    noMd5[i] = 0;
  WaveStreamHandle unchecked =
      P().OpenStream(PutFile(dir.path(), "no-md5.flac", noMd5).c_str(), nullptr);
  ASSERT_NE(unchecked, nullptr);
  EXPECT_TRUE(ReadAll(unchecked, 4, last) == sample.Frames);
  EXPECT_EQ(P().CloseStream(unchecked), 1);
}

TEST_F(Kplflac, AFlacFileBehindAnId3TagIsRead) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const TKplSample sample = MakeFlac(dir.path(), "plain.flac", format, 10000);
  QByteArray tag("ID3\x04\x00\x00\x00\x00\x00\x0A", 10);
  tag += QByteArray(10, '\0');
  const std::string path = PutFile(dir.path(), "tagged.flac", tag + FileBytes(sample.Path));
  WaveStreamHandle h = P().OpenStream(path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  int last = 0;
  EXPECT_TRUE(ReadAll(h, 4, last) == sample.Frames);
  EXPECT_EQ(P().CloseStream(h), 1);
}

TEST_F(Kplflac, AboutPageShowsItsVersionAndLibFlacs) {
  const TAboutPageTexts texts = ShowAboutPage(P());
  EXPECT_EQ(texts.Caption, QStringLiteral("FLAC(.flac)ファイル用プラグイン"));
  EXPECT_EQ(texts.Description, QStringLiteral("FLAC wave-stream plug-in"));
  EXPECT_EQ(texts.LibraryCaption, QStringLiteral("libFLACバージョン ："));
  EXPECT_TRUE(texts.LibraryVersion.startsWith(QStringLiteral("1.")))
      << texts.LibraryVersion.toStdString();
}

} // namespace
