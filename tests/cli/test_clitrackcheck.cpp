// Each track of an image checked against its rip log, through the real quarrow-cli, kplwav and
// lame: logs in EAC's and XLD's layouts (as the real logs of the test data lay them out) holding
// the checksums that whipper's accuraterip-checksum computes for each track and the CRC of each
// track's PCM. Every track agrees; with one sample of track 3 changed only track 3 differs, with
// both values; the summary names it; the dry run says which log and which values; the setting
// off leaves no line.
#include "aroracle.h"
#include "messages/format.h"
#include "messages/str.h"
#include "support/encodedaudio.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

constexpr std::uint32_t kCdFrame = 588;
// INDEX 01 of each track in CD frames (75 a second); track 1 has audio before its INDEX 01.
const std::uint32_t kIndex01[] = {33, 180, 371, 500, 690};
constexpr std::uint32_t kDiscEnd = 900;
constexpr int kTracks = 5;

QString Msf(std::uint32_t cdFrames) {
  return QStringLiteral("%1:%2:%3")
      .arg(cdFrames / 75 / 60, 2, 10, QLatin1Char('0'))
      .arg(cdFrames / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(cdFrames % 75, 2, 10, QLatin1Char('0'));
}

QString Hex(std::uint32_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray DiscPcm() {
  const std::uint32_t frames = kDiscEnd * kCdFrame;
  QByteArray pcm(static_cast<qsizetype>(frames) * 4, Qt::Uninitialized);
  std::uint32_t noise = 2024;
  for (std::uint32_t f = 0; f < frames; ++f) {
    for (int c = 0; c < 2; ++c) {
      noise = noise * 1103515245u + 12345u;
      const double v = 8000.0 * std::sin(f * 0.031 + c) + static_cast<double>(noise >> 20) - 2048.0;
      qToLittleEndian(static_cast<std::int16_t>(v), pcm.data() + (f * 4 + c * 2));
    }
  }
  return pcm;
}

// The frames the run reads for track k (0-based): track 1 from the image's start.
QByteArray TrackPcm(const QByteArray &disc, int k) {
  const std::uint32_t from = k == 0 ? 0 : kIndex01[k];
  const std::uint32_t to = k + 1 < kTracks ? kIndex01[k + 1] : kDiscEnd;
  return disc.mid(static_cast<qsizetype>(from) * kCdFrame * 4,
                  static_cast<qsizetype>(to - from) * kCdFrame * 4);
}

// The track as the disc's table of contents has it: from its INDEX 01.
QByteArray TocTrackPcm(const QByteArray &disc, int k) {
  const QByteArray pcm = TrackPcm(disc, k);
  return k == 0 ? pcm.mid(static_cast<qsizetype>(kIndex01[0]) * kCdFrame * 4) : pcm;
}

std::uint32_t Crc32(const QByteArray &bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()),
                                          static_cast<uInt>(bytes.size())));
}

struct TLogged {
  std::uint32_t CopyCrc, V1, V2;
};

int Exit(const QString &program, const QStringList &arguments, QString *output) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(240000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// EAC 1.x track rip, laid out as the English logs of the test data.
QByteArray EacLog(const std::vector<TLogged> &tracks) {
  QString text =
      QStringLiteral("Exact Audio Copy V1.0 beta 3 from 29. August 2011\r\n\r\n"
                     "EAC extraction logfile from 1. June 2014, 12:04\r\n\r\n"
                     "Check / Disc\r\n\r\n"
                     "Used drive  : PLEXTOR BD-R  PX-B950SA   Adapter: 6  ID: 0\r\n\r\n"
                     "Null samples used in CRC calculations       : Yes\r\n\r\n"
                     "TOC of the extracted CD\r\n\r\n"
                     "     Track |   Start  |  Length  | Start sector | End sector \r\n"
                     "    ---------------------------------------------------------\r\n");
  for (int k = 0; k < kTracks; ++k)
    text +=
        QStringLiteral("        %1  |  0:00.00 |  0:01.00 |         0    |    0   \r\n").arg(k + 1);
  text += QStringLiteral("\r\n");
  for (int k = 0; k < kTracks; ++k) {
    const TLogged &t = tracks[static_cast<std::size_t>(k)];
    text += QStringLiteral("Track %1\r\n\r\n"
                           "     Filename C:\\rip\\%2.wav\r\n\r\n"
                           "     Peak level 98.8 %\r\n"
                           "     Track quality 100.0 %\r\n"
                           "     Test CRC %3\r\n"
                           "     Copy CRC %3\r\n"
                           "     Accurately ripped (confidence 5)  [%4]  (AR v2)\r\n"
                           "     Copy OK\r\n\r\n")
                .arg(k + 1, 2, 10, QLatin1Char(' '))
                .arg(k + 1, 2, 10, QLatin1Char('0'))
                .arg(Hex(t.CopyCrc), Hex(t.V2));
  }
  text += QStringLiteral("No errors occurred\r\n\r\nAccurateRip summary\r\n\r\n");
  for (int k = 0; k < kTracks; ++k)
    text += QStringLiteral("Track %1  accurately ripped (confidence 5)  [%2]  (AR v2)\r\n")
                .arg(k + 1, 2, 10, QLatin1Char(' '))
                .arg(Hex(tracks[static_cast<std::size_t>(k)].V2));
  text += QStringLiteral("\r\nAll tracks accurately ripped\r\n\r\nEnd of status report\r\n");
  return testsupport::EncodeText(text, "UTF-16LE", true);
}

// XLD, laid out as the XLD log of the test data.
QByteArray XldLog(const std::vector<TLogged> &tracks) {
  QString text = QStringLiteral("X Lossless Decoder version 20161007 (149.3)\n\n"
                                "XLD extraction logfile from 2017-02-27 21:18:18 -0500\n\n"
                                "Check / Disc\n\n"
                                "AccurateRip Summary (DiscID: 001fcbda-01800a88-e40d7a10)\n");
  for (int k = 0; k < kTracks; ++k)
    text += QStringLiteral("    Track %1 : OK (v1+v2, confidence 29/50)\n")
                .arg(k + 1, 2, 10, QLatin1Char('0'));
  text += QStringLiteral("        ->All tracks accurately ripped.\n\n");
  for (int k = 0; k < kTracks; ++k) {
    const TLogged &t = tracks[static_cast<std::size_t>(k)];
    text += QStringLiteral("Track %1\n"
                           "    Filename : /Users/x/%1.flac\n\n"
                           "    CRC32 hash (test run)    : %2\n"
                           "    CRC32 hash               : %2\n"
                           "    CRC32 hash (skip zero)   : 00000000\n"
                           "    AccurateRip v1 signature : %3\n"
                           "    AccurateRip v2 signature : %4\n"
                           "        ->Accurately ripped (v1+v2, confidence 12+17/50)\n"
                           "    Statistics\n"
                           "        Read error                           : 0\n\n")
                .arg(k + 1, 2, 10, QLatin1Char('0'))
                .arg(Hex(t.CopyCrc), Hex(t.V1), Hex(t.V2));
  }
  text += QStringLiteral("No errors occurred\n\nEnd of status report\n");
  return text.toUtf8();
}

class TrackCheck : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(testsupport::AccurateRipOracle().isEmpty())
        << "accuraterip-checksum (Debian package whipper) is missing: run scripts/setup";
    disc_ = DiscPcm();
    QStringList sheet = {QStringLiteral("PERFORMER \"Check\""), QStringLiteral("TITLE \"Disc\""),
                         QStringLiteral("FILE \"disc.wav\" WAVE")};
    for (int k = 0; k < kTracks; ++k) {
      sheet << QStringLiteral("  TRACK %1 AUDIO").arg(k + 1, 2, 10, QLatin1Char('0'))
            << QStringLiteral("    TITLE \"T%1\"").arg(k + 1);
      if (k == 0)
        sheet << QStringLiteral("    INDEX 00 00:00:00");
      sheet << QStringLiteral("    INDEX 01 ") + Msf(kIndex01[k]);
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.cue")),
                                            sheet.join(QStringLiteral("\r\n")).toUtf8()));
  }

  QString In(const QString &name) const { return dir_.filePath(QStringLiteral("in/disc/") + name); }

  // The values an honest log holds for the disc: the oracle's AccurateRip checksums, the CRC
  // of each track's PCM.
  std::vector<TLogged> Oracle(const QByteArray &disc) {
    std::vector<TLogged> values;
    for (int k = 0; k < kTracks; ++k) {
      const QString wav = dir_.filePath(QStringLiteral("oracle.wav"));
      EXPECT_TRUE(testsupport::WritePcmWav(wav, TocTrackPcm(disc, k)));
      const auto v1 = testsupport::OracleArChecksum(wav, k + 1, kTracks, 1);
      const auto v2 = testsupport::OracleArChecksum(wav, k + 1, kTracks, 2);
      EXPECT_TRUE(v1 && v2);
      values.push_back({Crc32(TrackPcm(disc, k)), v1.value_or(0), v2.value_or(0)});
    }
    return values;
  }

  void WriteImage(const QByteArray &disc) {
    ASSERT_TRUE(testsupport::WritePcmWav(In(QStringLiteral("disc.wav")), disc));
  }

  // Converts into an empty output folder, or with keepOutput over what the run before made.
  QString Convert(const QStringList &extra = {}, int expectedExit = 0, bool keepOutput = false) {
    const QString ini = dir_.filePath(QStringLiteral("run.ini"));
    EXPECT_TRUE(testsupport::WriteFileBytes(ini, "[System]\r\nCheckCRC=1\r\n"));
    const QString out = dir_.filePath(QStringLiteral("out"));
    if (!keepOutput)
      QDir(out).removeRecursively();
    QDir().mkpath(out);
    QString output;
    EXPECT_EQ(Exit(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
                   QStringList{"--ini", ini, "--dir", dir_.filePath(QStringLiteral("in")),
                               "--output-home", out, "--lame",
                               QStandardPaths::findExecutable(QStringLiteral("lame"))} +
                       extra,
                   &output),
              expectedExit)
        << output.toStdString();
    return output;
  }

  QTemporaryDir dir_;
  QByteArray disc_;
};

QString ArOk(int version, std::uint32_t value, int confidence) {
  return str::Format(str::_log_ddd_TrackArOK, {version, value, confidence});
}

} // namespace

TEST_F(TrackCheck, EveryTrackAgreesAndAChangedSampleShowsInItsTrackAlone) {
  const std::vector<TLogged> honest = Oracle(disc_);
  // One sample of track 3, in the middle of the track, one step louder.
  QByteArray damaged = disc_;
  const qsizetype at = (static_cast<qsizetype>(kIndex01[2] + kIndex01[3]) / 2) * kCdFrame * 4 + 2;
  qToLittleEndian(
      static_cast<std::int16_t>(qFromLittleEndian<std::int16_t>(damaged.constData() + at) + 1),
      damaged.data() + at);
  const std::vector<TLogged> changed = Oracle(damaged);
  ASSERT_NE(changed[2].V2, honest[2].V2);

  struct Layout {
    const char *name;
    QByteArray log;
    int version; // the version the log's agreement line names
    int confidence;
    // The image's CRC check: both are track rips' logs, whose CRCs are the tracks'.
    QString imageVerdict;
  };
  const Layout layouts[] = {{"EAC", EacLog(honest), 2, 5, str::_log_CueFileInfoCRC_CheckPerTrack},
                            {"XLD", XldLog(honest), 2, 17, str::_log_CueFileInfoCRC_CheckPerTrack}};
  for (const Layout &layout : layouts) {
    SCOPED_TRACE(layout.name);
    ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")), layout.log));

    WriteImage(disc_);
    QString output = Convert();
    for (int k = 0; k < kTracks; ++k) {
      const TLogged &t = honest[static_cast<std::size_t>(k)];
      EXPECT_TRUE(output.contains(ArOk(layout.version, t.V2, layout.confidence)))
          << "track " << k + 1 << "\n"
          << output.toStdString();
      EXPECT_TRUE(output.contains(str::Format(str::_log_d_TrackCopyCrcOK, {t.CopyCrc})))
          << "track " << k + 1;
    }
    EXPECT_FALSE(output.contains(QString::fromUtf8("不一致 (計算値"))) << output.toStdString();

    WriteImage(damaged);
    output = Convert();
    for (int k = 0; k < kTracks; ++k) {
      const TLogged &t = honest[static_cast<std::size_t>(k)];
      if (k == 2) {
        EXPECT_TRUE(output.contains(str::Format(str::_log_dd_TrackArNG, {changed[2].V2, t.V2})))
            << output.toStdString();
        EXPECT_TRUE(output.contains(
            str::Format(str::_log_dd_TrackCopyCrcNG, {changed[2].CopyCrc, t.CopyCrc})));
      } else {
        EXPECT_TRUE(output.contains(ArOk(layout.version, t.V2, layout.confidence))) << k + 1;
        EXPECT_TRUE(output.contains(str::Format(str::_log_d_TrackCopyCrcOK, {t.CopyCrc})));
      }
    }
    EXPECT_EQ(output.count(QString::fromUtf8("不一致 (計算値")), 2) << output.toStdString();
    // The summary names the track; the image's CRC line says the tracks' CRCs cover it.
    EXPECT_TRUE(output.contains(str::Format(str::_fmt_s_CliTrackMismatch, {QStringLiteral("03")})))
        << output.toStdString();
    EXPECT_TRUE(output.contains(str::Format(str::_fmt_s_CliCrcVerdict, {layout.imageVerdict})))
        << output.toStdString();
  }
}

TEST_F(TrackCheck, DryRunNamesTheLogAndTheValuesAndTheSettingTurnsItOff) {
  const std::vector<TLogged> honest = Oracle(disc_);
  WriteImage(disc_);
  ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")), XldLog(honest)));

  const QString plan = Convert({QStringLiteral("--dry-run")});
  EXPECT_TRUE(plan.contains(str::Format(str::_log_ss_TrackCheckLog,
                                        {In(QStringLiteral("disc.log")), QStringLiteral("XLD")})))
      << plan.toStdString();
  for (int k = 0; k < kTracks; ++k) {
    const TLogged &t = honest[static_cast<std::size_t>(k)];
    const QString values = QStringLiteral("Copy CRC [%1], AccurateRip v1 [%2], AccurateRip v2 [%3]")
                               .arg(Hex(t.CopyCrc), Hex(t.V1), Hex(t.V2));
    EXPECT_TRUE(plan.contains(str::Format(str::_log_s_TrackCheckPlan, {values}))) << k + 1;
  }
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("out/disc"))));

  const QString off = Convert({QStringLiteral("--track-check"), QStringLiteral("off")});
  EXPECT_FALSE(off.contains(QStringLiteral("AccurateRip :"))) << off.toStdString();
  EXPECT_FALSE(off.contains(QStringLiteral("Copy CRC :")));
  EXPECT_FALSE(
      Convert({QStringLiteral("--dry-run"), QStringLiteral("--track-check"), QStringLiteral("off")})
          .contains(str::_log_s_TrackCheckPlan.left(5)));

  // No log: the dry run says so, the run writes no track line.
  ASSERT_TRUE(QFile::remove(In(QStringLiteral("disc.log"))));
  EXPECT_TRUE(Convert({QStringLiteral("--dry-run")}).contains(str::_log_TrackCheckNoLog));
  EXPECT_FALSE(Convert().contains(QStringLiteral("AccurateRip :")));
}

// An image cut short after its header was written: the last track fails with the frames it
// misses and is not compared (its checksums would cover a part of it); the tracks before are
// compared as ever.
TEST_F(TrackCheck, ATrackCutShortIsNotCompared) {
  const std::vector<TLogged> honest = Oracle(disc_);
  ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")), EacLog(honest)));
  WriteImage(disc_);
  QFile image(In(QStringLiteral("disc.wav")));
  ASSERT_TRUE(image.resize(image.size() - 100 * kCdFrame * 4));
  const QString output = Convert({}, 1);
  const QString shortLine =
      str::_err_d_AudioDataShort.left(str::_err_d_AudioDataShort.indexOf(u'('));
  EXPECT_TRUE(output.contains(shortLine)) << output.toStdString();
  for (int k = 0; k + 1 < kTracks; ++k) {
    EXPECT_TRUE(output.contains(ArOk(2, honest[static_cast<std::size_t>(k)].V2, 5))) << k + 1;
  }
  const TLogged &last = honest.back();
  EXPECT_FALSE(output.contains(str::Format(str::_log_d_TrackCopyCrcOK, {last.CopyCrc})));
  EXPECT_FALSE(output.contains(QStringLiteral("[%1]").arg(Hex(last.V2)))) << output.toStdString();
  EXPECT_FALSE(output.contains(QString::fromUtf8("不一致 (計算値"))) << output.toStdString();
}

// The log's values are CD audio's: an image at another rate is not compared (its frames are not a
// CD's), neither in the run nor in the dry run.
TEST_F(TrackCheck, OtherThanCdAudioIsNotCompared) {
  const std::vector<TLogged> honest = Oracle(disc_);
  ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")), EacLog(honest)));
  WriteImage(disc_);
  // The same bytes as 48 kHz audio: the header's rate and byte rate.
  QFile image(In(QStringLiteral("disc.wav")));
  ASSERT_TRUE(image.open(QIODevice::ReadWrite));
  ASSERT_TRUE(image.seek(24));
  const char rate[] = {'\x80', '\xBB', 0, 0, 0, '\xEE', 2, 0}; // 48000, 192000
  ASSERT_EQ(image.write(rate, sizeof rate), static_cast<qint64>(sizeof rate));
  image.close();
  const QString output = Convert();
  EXPECT_TRUE(output.contains(QStringLiteral("48000 Hz"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("Copy CRC :"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("AccurateRip :")));
  EXPECT_FALSE(Convert({QStringLiteral("--dry-run")}).contains(str::_log_s_TrackCheckPlan.left(5)));
}

// An update run keeps the tracks made before without reading their audio again: no track is
// compared with the log a second time.
TEST_F(TrackCheck, TracksKeptByAnUpdateRunAreNotComparedAgain) {
  const std::vector<TLogged> honest = Oracle(disc_);
  ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")), EacLog(honest)));
  WriteImage(disc_);
  const QString first = Convert({QStringLiteral("--update")});
  EXPECT_TRUE(first.contains(ArOk(2, honest[0].V2, 5))) << first.toStdString();
  const QString second = Convert({QStringLiteral("--update")}, 0, true);
  EXPECT_EQ(second.count(str::_log_UpdateSkip), kTracks) << second.toStdString();
  EXPECT_FALSE(second.contains(QStringLiteral("AccurateRip :"))) << second.toStdString();
  EXPECT_FALSE(second.contains(QStringLiteral("Copy CRC :")));
}
