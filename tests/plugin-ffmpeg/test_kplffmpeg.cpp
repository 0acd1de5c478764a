// kplffmpeg.kpl as the host meets it: the conformance suite on a file of each of its types made
// by the real `ffmpeg`; every bit depth each type holds, mono and stereo, several rates, decoded
// to exactly the PCM it was made from; lossy, floating-point, truncated, damaged and
// mislabelled files refused or reported; and its about page.
#include "support/encodedaudio.h"
#include "support/kplconformance.h"
#include "support/kplmodule.h"
#include "support/pluginabout.h"

#include <QDir>
#include <QFile>
#include <cstring>

using namespace encodedaudio;

namespace {

const QString kPlugin = TKplModule::Built("kplffmpeg.kpl");

// The ffmpeg codec that stores `bits`-bit integer PCM in a file of that extension.
QString CodecFor(const QString &extension, int bits) {
  if (extension == ".tta")
    return QStringLiteral("tta");
  if (extension == ".m4a")
    return QStringLiteral("alac");
  if (extension == ".w64")
    return bits == 8 ? QStringLiteral("pcm_u8") : QStringLiteral("pcm_s%1le").arg(bits);
  return bits == 8 ? QStringLiteral("pcm_s8") : QStringLiteral("pcm_s%1be").arg(bits);
}

// `frames` of the tone in `format`, encoded by ffmpeg into dir/name (its extension decides the
// container).
TKplSample MakeWith(const QString &dir, const QString &name, const WaveStreamFormat &format,
                    int frames, QString codec = QString()) {
  if (codec.isEmpty())
    codec = CodecFor(name.mid(name.lastIndexOf(QLatin1Char('.'))), format.bitsPerSample);
  return EncodedSample(dir, name, format, frames, QStringLiteral("ffmpeg"),
                       [&](const QString &wav, const QString &out) {
                         return QStringList{"-v", "error", "-nostdin", "-y", "-i",
                                            wav,  "-c:a",  codec,      out};
                       });
}

// Of every type: mislabelled, empty, truncated; and what is not lossless integer audio.
std::vector<std::string> RefusedFiles(const QString &dir) {
  const WaveStreamFormat cd = Pcm(2, 44100, 16);
  const QByteArray wav = WavFile(cd, TonePcm(cd, 1000));
  std::vector<std::string> paths;
  for (const char *extension : {".tta", ".m4a", ".w64", ".aiff"}) {
    const QString good = QStringLiteral("good") + QLatin1String(extension);
    const QByteArray bytes = FileBytes(MakeWith(dir, good, cd, 30000).Path);
    const std::string stem = std::string("refused") + extension;
    paths.push_back(PutFile(dir, ("wav-named" + stem).c_str(), wav));
    paths.push_back(PutFile(dir, ("empty" + stem).c_str(), QByteArray()));
    paths.push_back(PutFile(dir, ("half" + stem).c_str(), bytes.left(bytes.size() / 2)));
    paths.push_back(PutFile(dir, ("cut" + stem).c_str(), bytes.left(bytes.size() * 9 / 10)));
  }
  // Lossy AAC in an .m4a, floating point in a Wave64 and an AIFF-C.
  paths.push_back(MakeWith(dir, QStringLiteral("aac.m4a"), cd, 30000, QStringLiteral("aac")).Path);
  paths.push_back(
      MakeWith(dir, QStringLiteral("float.w64"), cd, 30000, QStringLiteral("pcm_f32le")).Path);
  paths.push_back(
      MakeWith(dir, QStringLiteral("float.aiff"), cd, 30000, QStringLiteral("pcm_f32be")).Path);
  return paths;
}

std::vector<TKplConformance> ConformanceCases() {
  std::vector<TKplConformance> cases;
  for (const char *extension : {"tta", "m4a", "w64", "aiff"}) {
    cases.push_back({std::string("kplffmpeg_") + extension, kPlugin,
                     [extension](const QString &dir) {
                       return MakeWith(dir, QStringLiteral("sample.") + QLatin1String(extension),
                                       Pcm(2, 44100, 16), 3 * 44100);
                     },
                     RefusedFiles});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kplffmpeg, KplConformance, ::testing::ValuesIn(ConformanceCases()),
                         KplConformanceName);

class Kplffmpeg : public KplPluginTest {
protected:
  Kplffmpeg() : KplPluginTest(kPlugin) {}
};

TEST_F(Kplffmpeg, DescribesItselfAndItsTypes) {
  WaveStreamCaps caps{};
  P().GetCaps(&caps);
  EXPECT_STREQ(caps.name, "FFmpeg Lossless Wave Stream");
  EXPECT_EQ(+caps.flags, WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS);
  const std::pair<const char *, const char *> types[] = {{".tta", "TTA (True Audio) File"},
                                                         {".m4a", "Apple Lossless (ALAC) File"},
                                                         {".w64", "Sony Wave64 File"},
                                                         {".aiff", "AIFF File"},
                                                         {".aif", "AIFF File"}};
  ASSERT_EQ(P().GetFileTypeCount(), static_cast<int>(std::size(types)));
  for (int i = 0; i < P().GetFileTypeCount(); ++i) {
    WaveStreamFileType type{};
    ASSERT_EQ(P().GetFileTypeInfo(i, &type), 1);
    EXPECT_STREQ(type.extension, types[i].first);
    EXPECT_STREQ(type.description, types[i].second);
    EXPECT_EQ(+type.flags, WAVESTREAM_TYPE_INPUT);
  }
}

TEST_F(Kplffmpeg, DecodesEveryDepthOfEveryTypeExactly) {
  struct Case {
    const char *extension;
    int channels;
    std::uint32_t rate;
    int bits;
    int frames;
  };
  // The Wave64 cases hold a multiple of 8 bytes of audio: ffmpeg's muxer pads the data chunk to
  // 8 bytes and counts the padding into the chunk's size, so other sizes come back longer.
  const Case cases[] = {
      {".tta", 2, 44100, 16, 44100}, {".tta", 1, 48000, 24, 30000}, {".tta", 2, 22050, 8, 12345},
      {".tta", 1, 96000, 16, 100},   {".m4a", 2, 44100, 16, 44100}, {".m4a", 1, 96000, 24, 30000},
      {".m4a", 2, 48000, 24, 12345}, {".w64", 2, 44100, 16, 20000}, {".w64", 1, 44100, 8, 10000},
      {".w64", 2, 96000, 24, 7000},  {".w64", 2, 48000, 32, 5000},  {".aiff", 2, 44100, 16, 20000},
      {".aiff", 1, 32000, 8, 8000},  {".aiff", 2, 88200, 24, 9000}, {".aif", 6, 48000, 16, 3000},
  };
  for (const Case &c : cases) {
    const WaveStreamFormat format = Pcm(c.channels, c.rate, c.bits);
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.channels) + " ch " +
                 std::to_string(c.rate) + " Hz " + std::to_string(c.bits) + " bits");
    const TKplSample sample = MakeWith(
        dir.path(), QStringLiteral("depth") + QLatin1String(c.extension), format, c.frames);
    WaveStreamFormat got{};
    WaveStreamHandle h = P().OpenStream(sample.Path.c_str(), &got);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(&got, &format, sizeof got), 0)
        << got.bitsPerSample << " bits, " << got.channels << " ch";
    EXPECT_EQ(P().GetSampleCount(h), c.frames);
    EXPECT_EQ(P().CloseStream(h), 1);
    int last = 0;
    EXPECT_TRUE(ReadFile(sample.Path, format.blockAlign, last) == sample.Frames);
    EXPECT_EQ(last, 0);
  }
}

// TTA keeps a CRC for every frame: a flipped byte inside the audio is reported, and what came
// before it is the audio as it was made.
TEST_F(Kplffmpeg, AFlippedByteInTtaAudioIsReported) {
  const WaveStreamFormat format = Pcm(2, 44100, 16);
  const TKplSample sample = MakeWith(dir.path(), QStringLiteral("crc.tta"), format, 5 * 44100);
  const QByteArray bytes = FileBytes(sample.Path);
  int opened = 0;
  for (qsizetype at : {bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 200}) {
    SCOPED_TRACE("byte " + std::to_string(at));
    QByteArray damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    int last = 0;
    const QByteArray delivered = ReadFile(PutFile(dir.path(), "damaged.tta", damaged), 4, last);
    EXPECT_NE(last, 0) << "the damage is reported";
    opened += last == -1;
    EXPECT_TRUE(sample.Frames.startsWith(delivered));
  }
  EXPECT_GT(opened, 0) << "the damage was met while reading at least once";
}

TEST_F(Kplffmpeg, AboutPageShowsItsVersionAndFfmpegs) {
  const TAboutPageTexts texts = ShowAboutPage(P());
  EXPECT_EQ(texts.Caption, QStringLiteral("TTA/ALAC/Wave64/AIFFファイル用プラグイン"));
  EXPECT_EQ(texts.Description, QStringLiteral("FFmpeg lossless wave-stream plug-in"));
  EXPECT_EQ(texts.LibraryCaption, QStringLiteral("FFmpegバージョン ："));
  EXPECT_TRUE(texts.LibraryVersion.contains(QStringLiteral("libavcodec 59.")))
      << texts.LibraryVersion.toStdString();
}

} // namespace
