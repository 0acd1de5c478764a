// Images as they come, through quarrow-cli, the real plug-ins and the real lame: 24-bit/96 kHz
// FLAC, 48 kHz 16-bit WAV, 24-bit WAV with an extensible header, 32-bit float WAV, mono 44.1 kHz,
// 32-bit integer and 8-bit WAV, and a CD image, each of three tracks of their own tone; lame takes
// every one of them as it is. Every MP3, decoded by ffmpeg (which honours
// the encoder's padding), is as long as its track at the image's rate to a millisecond and holds
// its own tone. Then the cue sheets kept inside images (FLAC CUESHEET comment, FLAC binary
// block, WavPack APEv2 item) give the same MP3 audio as the same image with a .cue file.
#include "clifolders.h"
#include "messages/format.h"
#include "messages/str.h"
#include "support/encodedaudio.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kTones[3] = {440, 1000, 2500};

// Track 2 has a pregap (INDEX 00) that belongs to the end of track 1.
QByteArray SheetText(const QByteArray &fileName, const QByteArray &type = "WAVE") {
  return "PERFORMER \"楽団\"\nTITLE \"録音\"\nFILE \"" + fileName + "\" " + type +
         "\n"
         "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 00 00:01:50\n    INDEX 01 00:02:37\n"
         "  TRACK 03 AUDIO\n    TITLE \"三\"\n    INDEX 01 00:04:11\n";
}

// Where the sheet's tracks start at rate: seconds x rate + frames x rate / 75, to the nearest
// sample frame; and the image's whole length, 6.5 s.
struct TLayout {
  std::int64_t Starts[3];
  std::int64_t Total;
  std::int64_t Length(int i) const { return (i < 2 ? Starts[i + 1] : Total) - Starts[i]; }
};

TLayout LayoutAt(int rate) {
  const auto at = [rate](int seconds, int frames) {
    return std::int64_t(seconds) * rate + std::llround(frames * double(rate) / 75.0);
  };
  return {{0, at(2, 37), at(4, 11)}, std::int64_t(rate) * 13 / 2};
}

// ffmpeg's sine of each track's tone over that track's frames, in the codec given.
bool MakeToneImage(const QString &path, int rate, int channels, const QString &codec) {
  const TLayout l = LayoutAt(rate);
  const QString expr = QStringLiteral("0.5*sin(2*PI*if(lt(n,%1),%2,if(lt(n,%3),%4,%5))*n/%6)")
                           .arg(l.Starts[1])
                           .arg(kTones[0])
                           .arg(l.Starts[2])
                           .arg(kTones[1])
                           .arg(kTones[2])
                           .arg(rate);
  QStringList channelsExpr;
  for (int c = 0; c < channels; ++c)
    channelsExpr << expr;
  QString errors;
  const bool ok = encodedaudio::Run(
      QStringLiteral("ffmpeg"),
      {"-v", "error", "-y", "-f", "lavfi", "-i",
       QStringLiteral("aevalsrc='%1':s=%2:d=7").arg(channelsExpr.join(u'|')).arg(rate), "-af",
       QStringLiteral("atrim=end_sample=%1").arg(l.Total), "-c:a", codec, path},
      &errors);
  EXPECT_TRUE(ok) << errors.toStdString();
  return ok;
}

// The decoded MP3 as mono float samples at its own rate.
struct TDecoded {
  int Rate = 0;
  std::vector<float> Samples;
};

TDecoded Decode(const QString &mp3) {
  TDecoded d;
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                          "stream=sample_rate", "-of", "csv=p=0", mp3});
  EXPECT_TRUE(probe.waitForFinished(60000));
  d.Rate = probe.readAllStandardOutput().trimmed().split(',').front().toInt();
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", mp3, "-ac", "1", "-f", "f32le", "-c:a", "pcm_f32le", "-"});
  EXPECT_TRUE(ffmpeg.waitForFinished(60000));
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  d.Samples.resize(static_cast<std::size_t>(raw.size()) / 4);
  std::memcpy(d.Samples.data(), raw.constData(), d.Samples.size() * 4);
  return d;
}

// The power of one frequency over the samples (Goertzel), normalised by their count.
double PowerAt(const std::vector<float> &x, std::size_t from, std::size_t to, int rate,
               double frequency) {
  const double w = 2.0 * M_PI * frequency / rate, k = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s0 = x[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = double(to - from);
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
}

// The MP3's audio without the ID3v2 tag in front of it.
QByteArray AudioOf(const QString &mp3) {
  QFile f(mp3);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  if (!bytes.startsWith("ID3") || bytes.size() < 10)
    return bytes;
  const auto b = [&](int i) { return std::uint32_t(std::uint8_t(bytes[i])) & 0x7f; };
  const std::uint32_t size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
  return bytes.mid(10 + size);
}

class ImageFormats : public testsupport::CliFoldersTest {
protected:
  void SetUp() override {
    // The CRC check on, so that its line shows what it says of audio other than a CD's.
    ASSERT_TRUE(MakeFolders("[System]\nCheckCRC=1\n"));
  }

  QString Album(const QString &name) {
    QDir().mkpath(in_ + u'/' + name);
    return in_ + u'/' + name + u'/';
  }

  // Converts (or, with more options, plans) the input folder, or the file given as source.
  int RunCli(QString *out, const QStringList &more = {}, const QStringList &source = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
        QStringList{"--ini", ini_, "--output-home", out_, "--lame", "/usr/bin/lame", "--verbose"} +
            (source.isEmpty() ? QStringList{"--dir", in_} : source) + more);
    EXPECT_TRUE(p.waitForFinished(600000));
    *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QStringList Outputs(const QString &album) const {
    return QDir(out_ + u'/' + album).entryList({"*.mp3"}, QDir::Files, QDir::Name);
  }
};

TEST_F(ImageFormats, EveryTrackAsLongAsItsCueTimesAtTheImagesRateWithItsOwnTone) {
  struct Case {
    const char *album;
    int rate, channels;
    const char *codec;
    const char *file; // the image; a .flac is made from a WAV by flac
    const char *format;
    bool cd;
  } cases[] = {
      {"flac96k24", 96000, 2, "pcm_s24le", "image.flac", "96000 Hz / 24 bit / 2 ch", false},
      {"wav48k16", 48000, 2, "pcm_s16le", "image.wav", "48000 Hz / 16 bit / 2 ch", false},
      {"wav96k24ext", 96000, 2, "pcm_s24le", "image.wav", "96000 Hz / 24 bit / 2 ch", false},
      {"wav44kfloat", 44100, 2, "pcm_f32le", "image.wav", "44100 Hz / 32 bit float / 2 ch", false},
      {"wav44kmono", 44100, 1, "pcm_s16le", "image.wav", "44100 Hz / 16 bit / 1 ch", false},
      {"wav44kcd", 44100, 2, "pcm_s16le", "image.wav", "44100 Hz / 16 bit / 2 ch", true},
      {"wav48k32", 48000, 2, "pcm_s32le", "image.wav", "48000 Hz / 32 bit / 2 ch", false},
      {"wav44k8mono", 44100, 1, "pcm_u8", "image.wav", "44100 Hz / 8 bit / 1 ch", false},
  };
  for (const Case &c : cases) {
    const QString dir = Album(QLatin1String(c.album));
    const QString image = dir + QLatin1String(c.file);
    if (image.endsWith(".flac")) {
      ASSERT_TRUE(MakeToneImage(dir + "source.wav", c.rate, c.channels, QLatin1String(c.codec)));
      ASSERT_TRUE(encodedaudio::Run("flac", {"-s", "-f", dir + "source.wav", "-o", image}));
      QFile::remove(dir + "source.wav");
    } else {
      ASSERT_TRUE(MakeToneImage(image, c.rate, c.channels, QLatin1String(c.codec)));
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "a.cue", SheetText(c.file)));
  }
  QString out;
  ASSERT_EQ(RunCli(&out), 0) << out.toStdString();

  for (const Case &c : cases) {
    SCOPED_TRACE(c.album);
    EXPECT_TRUE(out.contains(str::Format(str::_log_s_WaveFormat, {QString::fromUtf8(c.format)})))
        << out.toStdString();
    const QString notCd =
        str::Format(str::_log_ss_CueFileInfoCRC_NotApplicable,
                    {str::_log_CueFileInfoCRC_CheckNA, QString::fromUtf8(c.format)});
    EXPECT_EQ(out.contains(notCd), !c.cd);
    const QStringList mp3s = Outputs(QLatin1String(c.album));
    ASSERT_EQ(mp3s, (QStringList{"01 一.mp3", "02 二.mp3", "03 三.mp3"}));
    const TLayout layout = LayoutAt(c.rate);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      const TDecoded d = Decode(out_ + u'/' + QLatin1String(c.album) + u'/' + mp3s[i]);
      ASSERT_GT(d.Rate, 0);
      const double seconds = double(d.Samples.size()) / d.Rate;
      EXPECT_NEAR(seconds, double(layout.Length(i)) / c.rate, 0.001);
      // Its own tone, well above its neighbours', away from the edges.
      const std::size_t edge = static_cast<std::size_t>(d.Rate / 20);
      ASSERT_GT(d.Samples.size(), 2 * edge);
      double powers[3];
      for (int t = 0; t < 3; ++t)
        powers[t] = PowerAt(d.Samples, edge, d.Samples.size() - edge, d.Rate, kTones[t]);
      for (int t = 0; t < 3; ++t) {
        if (t != i) {
          EXPECT_GT(powers[i], 100 * powers[t]) << kTones[i] << " against " << kTones[t];
        }
      }
    }
  }
}

// Cue sheets inside images: a FLAC with its sheet in a CUESHEET comment, one with only the binary
// block, a WavPack with an APEv2 Cuesheet item, each listed by the folder walk and converted to
// the same MP3 audio as the same image beside a .cue file. A .cue file beside an image that keeps
// a sheet too names it, and wins.
TEST_F(ImageFormats, SheetsInsideImagesConvertLikeCueFiles) {
  const int rate = 48000;
  const QString sheet = root_.filePath("sheet.cue");
  // Its FILE line names a file that is nowhere: inside an image it means the image.
  ASSERT_TRUE(testsupport::WriteFileBytes(sheet, SheetText("rip.wav")));
  const QString wav = root_.filePath("image.wav");
  ASSERT_TRUE(MakeToneImage(wav, rate, 2, QStringLiteral("pcm_s24le")));
  const auto flac = [&](const QString &album, const QStringList &options) {
    return encodedaudio::Run("flac", QStringList{"-s", "-f"} + options +
                                         QStringList{wav, "-o", Album(album) + "image.flac"});
  };
  const auto wavpack = [&](const QString &album, const QStringList &options) {
    return encodedaudio::Run("wavpack", QStringList{"-q", "-y"} + options +
                                            QStringList{wav, "-o", Album(album) + "image.wv"});
  };
  ASSERT_TRUE(flac("flaccue", {}));
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/flaccue/a.cue", SheetText("image.flac")));
  ASSERT_TRUE(flac("comment", {"--tag-from-file=CUESHEET=" + sheet}));
  ASSERT_TRUE(flac("block", {"--cuesheet=" + sheet}));
  ASSERT_TRUE(wavpack("wvcue", {}));
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/wvcue/a.cue", SheetText("image.wv")));
  ASSERT_TRUE(wavpack("apetag", {"-w", "Cuesheet=@" + sheet}));
  // Both: the image keeps a sheet, and a .cue file with other titles names it.
  ASSERT_TRUE(flac("both", {"--tag-from-file=CUESHEET=" + sheet}));
  QByteArray other = SheetText("image.flac");
  other.replace("\"一\"", "\"壱\"");
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/both/a.cue", other));

  // The dry run lists them, with the image's format and where each sheet came from.
  QString out;
  ASSERT_EQ(RunCli(&out, {"--dry-run"}), 0) << out.toStdString();
  const QString format = QStringLiteral("48000 Hz / 24 bit / 2 ch");
  for (const QString &shown :
       {format, format + " / " + str::_txt_CueSourceFlacComment,
        format + " / " + str::_txt_CueSourceFlacBlock, format + " / " + str::_txt_CueSourceApeTag})
    EXPECT_TRUE(out.contains(str::Format(str::_log_s_WaveFormat, {shown}))) << out.toStdString();
  for (const char *entry : {"block/image.flac", "comment/image.flac", "apetag/image.wv",
                            "flaccue/a.cue", "wvcue/a.cue", "both/a.cue"})
    EXPECT_TRUE(out.contains(QLatin1String(entry))) << entry;
  EXPECT_FALSE(out.contains(QLatin1String("both/image.flac"))) << "the .cue file beside it wins";
  EXPECT_TRUE(Outputs("block").isEmpty()) << "a dry run makes nothing";
  // An image given alone is a sheet too.
  ASSERT_EQ(RunCli(&out, {"--dry-run"}, {"--file", in_ + "/apetag/image.wv"}), 0)
      << out.toStdString();
  EXPECT_TRUE(out.contains(
      str::Format(str::_log_s_WaveFormat, {format + " / " + str::_txt_CueSourceApeTag})))
      << out.toStdString();

  ASSERT_EQ(RunCli(&out), 0) << out.toStdString();
  const QStringList titled{"01 一.mp3", "02 二.mp3", "03 三.mp3"};
  EXPECT_EQ(Outputs("flaccue"), titled);
  EXPECT_EQ(Outputs("comment"), titled);
  EXPECT_EQ(Outputs("wvcue"), titled);
  EXPECT_EQ(Outputs("apetag"), titled);
  EXPECT_EQ(Outputs("both"), (QStringList{"01 壱.mp3", "02 二.mp3", "03 三.mp3"}));
  const QStringList numbered{"01 " + str::Format(str::_txt_d_CueBlockTrackTitle, {1}) + ".mp3",
                             "02 " + str::Format(str::_txt_d_CueBlockTrackTitle, {2}) + ".mp3",
                             "03 " + str::Format(str::_txt_d_CueBlockTrackTitle, {3}) + ".mp3"};
  EXPECT_EQ(Outputs("block"), numbered);
  for (const QString &source :
       {str::_txt_CueSourceFlacComment, str::_txt_CueSourceFlacBlock, str::_txt_CueSourceApeTag}) {
    EXPECT_TRUE(out.contains(str::Format(str::_log_s_CueSheetSource, {source})))
        << out.toStdString();
  }

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const QByteArray flacAudio = AudioOf(out_ + "/flaccue/" + titled[i]);
    ASSERT_FALSE(flacAudio.isEmpty());
    EXPECT_TRUE(AudioOf(out_ + "/comment/" + titled[i]) == flacAudio);
    EXPECT_TRUE(AudioOf(out_ + "/block/" + numbered[i]) == flacAudio);
    EXPECT_TRUE(AudioOf(out_ + "/both/" + Outputs("both")[i]) == flacAudio);
    const QByteArray wvAudio = AudioOf(out_ + "/wvcue/" + titled[i]);
    EXPECT_TRUE(AudioOf(out_ + "/apetag/" + titled[i]) == wvAudio);
    EXPECT_TRUE(wvAudio == flacAudio) << "the same frames from either container";
  }
}

} // namespace
