// Sheets as rippers write them, converted by the real quarrow-cli, kplwav and lame in the
// default (wide) dialect, and the tags read back by mutagen: values written without quotes,
// track numbers that skip (and ones that repeat or fall, which are refused), and dates in the
// forms rippers write them, in ID3v2.3 and v2.4.
#include "messages/format.h"
#include "messages/str.h"
#include "support/encodedaudio.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kTrackFrames = 44100 / 2;

class SheetValues : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString &relative) const { return dir_.filePath(relative); }

  // Writes folder/disc.cue from the lines and a WAV of tracks half-seconds beside it; the sheet's
  // tracks start every half second.
  void Sheet(const QString &folder, int tracks, const QStringList &lines) {
    const WaveStreamFormat format = encodedaudio::Pcm(2, 44100, 16);
    ASSERT_TRUE(testsupport::WriteFileBytes(
        Path(folder + QStringLiteral("/disc.wav")),
        encodedaudio::WavFile(format, encodedaudio::TonePcm(format, tracks * kTrackFrames))));
    ASSERT_TRUE(testsupport::WriteFileBytes(Path(folder + QStringLiteral("/disc.cue")),
                                            lines.join(QStringLiteral("\r\n")).toUtf8()));
  }

  static QString Index(int k) {
    // Half a second is 37.5 CD frames: track k starts at frame 37 or 38 after the one before.
    const int frames = k * 75 / 2;
    return QStringLiteral("    INDEX 01 00:%1:%2")
        .arg(frames / 75, 2, 10, QLatin1Char('0'))
        .arg(frames % 75, 2, 10, QLatin1Char('0'));
  }

  // Converts every sheet under in with the tag version and the default tag list plus extra
  // items; the CLI's output.
  QString Convert(const QString &in, const QString &out, int version, int expectedExit) {
    QString ini = QStringLiteral("[Tag]\r\nTagVerMJ=%1\r\n[TagList]\r\n").arg(version);
    QStringList items = str::_env_default_id3tags.split(u',');
    items << QStringLiteral("!TXXX.SONGWRITER!;!%SongWriter%!") << QStringLiteral("!TDRC!;!%Date%!")
          << QStringLiteral("!TXXX.DATE!;!%Date%!");
    for (int i = 0; i < items.size(); ++i)
      ini += QStringLiteral("Item%1=%2\r\n").arg(i).arg(items[i]);
    const QString iniPath = Path(out + QStringLiteral(".ini"));
    EXPECT_TRUE(testsupport::WriteFileBytes(iniPath, ini.toUtf8()));
    QDir().mkpath(Path(out));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            {"--ini", iniPath, "--dir", Path(in), "--output-home", Path(out), "--lame",
             QStandardPaths::findExecutable(QStringLiteral("lame"))});
    EXPECT_TRUE(p.waitForFinished(240000));
    const QString output = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), expectedExit) << output.toStdString();
    return output;
  }

  // The first text of frame name in the MP3 file, as mutagen reads it; "<none>" without it.
  static QString Text(const QHash<QString, QJsonObject> &frames, const QString &name) {
    if (!frames.contains(name))
      return QStringLiteral("<none>");
    return frames.value(name)[u"text"].toArray().first().toString();
  }

  QTemporaryDir dir_;
};

} // namespace

// Each keyword quoted and unquoted gives the same tags: album values on the second track (which
// has none of its own), the track's own on the first.
TEST_F(SheetValues, QuotedAndUnquotedValuesAndSkippingNumbers) {
  const auto sheetOf = [](bool quoted) {
    const auto v = [quoted](const char *text) {
      return quoted ? QStringLiteral("\"%1\"").arg(QString::fromUtf8(text))
                    : QString::fromUtf8(text);
    };
    return QStringList{"REM GENRE " + v("Heavy Metal"),
                       "REM COMMENT " + v("ExactAudioCopy v1.6"),
                       "PERFORMER " + v("The Band"),
                       "TITLE " + v("Live at the Hall"),
                       "SONGWRITER " + v("Lennon McCartney"),
                       "FILE \"disc.wav\" WAVE",
                       "  TRACK 01 AUDIO",
                       "    TITLE " + v("Side A, part 1"),
                       "    PERFORMER " + v("Solo Artist"),
                       "    SONGWRITER " + v("Who Ever"),
                       "    REM GENRE " + v("Jazz Fusion"),
                       "    REM COMMENT " + v("Track note here"),
                       Index(0),
                       "  TRACK 02 AUDIO",
                       "    TITLE " + v("Second One"),
                       Index(1)};
  };
  Sheet(QStringLiteral("in/quoted"), 2, sheetOf(true));
  Sheet(QStringLiteral("in/unquoted"), 2, sheetOf(false));
  const auto numbered = [](const QStringList &numbers) {
    QStringList lines{"TITLE \"Numbers\"", "FILE \"disc.wav\" WAVE"};
    for (int k = 0; k < numbers.size(); ++k)
      lines << "  TRACK " + numbers[k] + " AUDIO"
            << "    TITLE \"t" + numbers[k] + "\"" << Index(k);
    return lines;
  };
  Sheet(QStringLiteral("in/skip"), 4, numbered({"01", "02", "09", "10"}));
  Sheet(QStringLiteral("in/repeat"), 3, numbered({"01", "02", "02"}));
  Sheet(QStringLiteral("in/fall"), 3, numbered({"01", "03", "02"}));

  const QString output = Convert(QStringLiteral("in"), QStringLiteral("out"), 3, 1);

  struct Expected {
    int track;
    const char *frame;
    const char *text;
  } expected[] = {
      {1, "TIT2", "Side A, part 1"},
      {1, "TPE1", "Solo Artist"},
      {1, "TCON", "Jazz Fusion"},
      {1, "COMM", "Track note here"},
      {1, "TXXX.SONGWRITER", "Who Ever"},
      {1, "TALB", "Live at the Hall"},
      {1, "TPE2", "The Band"},
      {2, "TIT2", "Second One"},
      {2, "TPE1", "The Band"},
      {2, "TCON", "Heavy Metal"},
      {2, "COMM", "ExactAudioCopy v1.6"},
      {2, "TXXX.SONGWRITER", "Lennon McCartney"},
      {2, "TALB", "Live at the Hall"},
      {2, "TRCK", "2/2"},
  };
  const QString names[] = {QStringLiteral("01 Side A, part 1.mp3"),
                           QStringLiteral("02 Second One.mp3")};
  for (const char *folder : {"quoted", "unquoted"}) {
    for (const Expected &e : expected) {
      const QString mp3 =
          Path(QStringLiteral("out/%1/").arg(QLatin1String(folder)) + names[e.track - 1]);
      ASSERT_TRUE(QFileInfo::exists(mp3)) << mp3.toStdString() << "\n" << output.toStdString();
      EXPECT_EQ(Text(testsupport::MutagenFrames(mp3), QLatin1String(e.frame)),
                QString::fromUtf8(e.text))
          << folder << " track " << e.track << " " << e.frame;
    }
  }
  EXPECT_FALSE(output.contains(str::_err_ds_SyntaxError.left(6) + QStringLiteral(" 1 :")))
      << output.toStdString();

  // Skipping numbers: the files and TRCK carry them, the total is the last.
  const char *skipped[][2] = {{"01", "1/10"}, {"02", "2/10"}, {"09", "9/10"}, {"10", "10/10"}};
  for (const auto &[number, trck] : skipped) {
    const QString mp3 = Path(QStringLiteral("out/skip/%1 t%1.mp3").arg(QLatin1String(number)));
    ASSERT_TRUE(QFileInfo::exists(mp3)) << mp3.toStdString() << "\n" << output.toStdString();
    EXPECT_EQ(Text(testsupport::MutagenFrames(mp3), QStringLiteral("TRCK")), QLatin1String(trck));
  }
  EXPECT_TRUE(output.contains(
      str::Format(str::_log_s_CueWideDialect,
                  {str::Format(str::_log_s_CueWideNumberSkips, {QStringLiteral("02→09")})})))
      << output.toStdString();
  // Repeating and falling numbers: refused with their line, nothing made.
  EXPECT_TRUE(output.contains(
      str::Format(str::_err_ds_TrackNoNotRising, {9, QStringLiteral("TRACK 02 AUDIO")})))
      << output.toStdString();
  EXPECT_TRUE(output.contains(str::_err_CueFileInvalidTrackNo));
  for (const char *folder : {"repeat", "fall"})
    EXPECT_TRUE(QDir(Path(QStringLiteral("out/%1").arg(QLatin1String(folder))))
                    .entryList({QStringLiteral("*.mp3")}, QDir::Files)
                    .isEmpty())
        << folder;
}

// Each date form a ripper writes, in ID3v2.3 (TYER) and v2.4 (TYER, and TDRC from a template of
// the user's); the user's TXXX.DATE keeps the text as written.
TEST_F(SheetValues, DatesInBothVersions) {
  struct Case {
    const char *date;
    const char *tyer;
    const char *tdrc; // null: not a timestamp, not compared
  } cases[] = {
      {"2003", "2003", "2003"},
      {"01.02.2003", "2003", "2003"},
      {"2014/06/10", "2014", "2014-06-10"},
      {"2012-05-01", "2012", "2012-05-01"},
      {"1999 (2005 remaster)", "1999 (2005 remaster)", nullptr},
  };
  QStringList lines{"PERFORMER \"P\"", "TITLE \"Dates\"", "FILE \"disc.wav\" WAVE"};
  int k = 0;
  for (const Case &c : cases) {
    lines << QStringLiteral("  TRACK %1 AUDIO").arg(k + 1, 2, 10, QLatin1Char('0'))
          << QStringLiteral("    TITLE \"d%1\"").arg(k + 1)
          << QStringLiteral("    REM DATE %1").arg(QString::fromUtf8(c.date)) << Index(k);
    ++k;
  }
  Sheet(QStringLiteral("dates/sheet"), k, lines);
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const QString out = QStringLiteral("out%1").arg(version);
    const QString output = Convert(QStringLiteral("dates"), out, version, 0);
    k = 0;
    for (const Case &c : cases) {
      ++k;
      const QString mp3 =
          Path(out + QStringLiteral("/sheet/%1 d%2.mp3").arg(k, 2, 10, QLatin1Char('0')).arg(k));
      ASSERT_TRUE(QFileInfo::exists(mp3)) << mp3.toStdString() << "\n" << output.toStdString();
      const QHash<QString, QJsonObject> frames = testsupport::MutagenFrames(mp3);
      EXPECT_EQ(Text(frames, QStringLiteral("TYER")), QString::fromUtf8(c.tyer)) << c.date;
      EXPECT_EQ(Text(frames, QStringLiteral("TXXX.DATE")), QString::fromUtf8(c.date)) << c.date;
      if (version == 4 && c.tdrc) {
        EXPECT_EQ(Text(frames, QStringLiteral("TDRC")), QString::fromUtf8(c.tdrc)) << c.date;
      }
    }
    // The text that holds two years goes in as it was, and the log says so.
    EXPECT_TRUE(output.contains(
        str::Format(str::_log_ss_TagDateKept,
                    {QStringLiteral("TYER"), QStringLiteral("1999 (2005 remaster)")})))
        << output.toStdString();
    EXPECT_EQ(output.contains(
                  str::Format(str::_log_ss_TagDateKept,
                              {QStringLiteral("TDRC"), QStringLiteral("1999 (2005 remaster)")})),
              version == 4);
  }
}
