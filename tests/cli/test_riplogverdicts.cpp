// The verdicts of a run against the rip log beside its sheet, through the real quarrow-cli,
// kplwav and lame: a track rip's log (a Copy CRC per track, none of the whole audio) and a range
// rip's; a file that holds the logs of two discs, in either order; logs of which none or two fit
// the sheet; and logs that are no regular files.
#include "aroracle.h"
#include "messages/format.h"
#include "messages/str.h"
#include "riplogtext.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

constexpr std::uint32_t kCdFrame = 588;
// The sheet's disc: INDEX 01 of each track and the end, in CD sectors.
const std::uint32_t kIndex01[] = {0, 150, 330};
constexpr std::uint32_t kDiscEnd = 480;
constexpr int kTracks = 3;
const std::vector<std::uint32_t> kSectors{150, 180, 150};
// Another disc of as many tracks, whose log may share the file.
const std::vector<std::uint32_t> kOtherSectors{200, 120, 160};
const std::vector<std::uint32_t> kOtherCrcs{0x0BADF00D, 0x0DEFACED, 0x0B0B0B0B};

QString Msf(std::uint32_t sectors) {
  return QStringLiteral("%1:%2:%3")
      .arg(sectors / 75 / 60, 2, 10, QLatin1Char('0'))
      .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

std::uint32_t Crc32(const QByteArray &bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()),
                                          static_cast<uInt>(bytes.size())));
}

QByteArray DiscPcm() {
  QByteArray pcm(static_cast<qsizetype>(kDiscEnd * kCdFrame) * 4, Qt::Uninitialized);
  std::uint32_t noise = 77;
  for (qsizetype i = 0; i < pcm.size(); i += 2) {
    noise = noise * 1103515245u + 12345u;
    qToLittleEndian(static_cast<std::int16_t>(noise >> 18), pcm.data() + i);
  }
  return pcm;
}

QByteArray TrackPcm(const QByteArray &disc, int k) {
  const std::uint32_t to = k + 1 < kTracks ? kIndex01[k + 1] : kDiscEnd;
  return disc.mid(static_cast<qsizetype>(kIndex01[k]) * kCdFrame * 4,
                  static_cast<qsizetype>(to - kIndex01[k]) * kCdFrame * 4);
}

struct TRun {
  int Code = -1;
  QString Output;
};

class RipLogVerdicts : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    disc_ = DiscPcm();
    for (int k = 0; k < kTracks; ++k)
      trackCrcs_.push_back(Crc32(TrackPcm(disc_, k)));
    imageCrc_ = Crc32(disc_);
    QStringList sheet = {QStringLiteral("PERFORMER \"Check\""), QStringLiteral("TITLE \"Disc\""),
                         QStringLiteral("FILE \"disc.wav\" WAVE")};
    for (int k = 0; k < kTracks; ++k) {
      sheet << QStringLiteral("  TRACK %1 AUDIO").arg(k + 1, 2, 10, QLatin1Char('0'))
            << QStringLiteral("    TITLE \"T%1\"").arg(k + 1)
            << QStringLiteral("    INDEX 01 ") + Msf(kIndex01[k]);
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.cue")),
                                            sheet.join(QStringLiteral("\r\n")).toUtf8()));
    ASSERT_TRUE(testsupport::WritePcmWav(In(QStringLiteral("disc.wav")), disc_));
  }

  QString In(const QString &name) const { return dir_.filePath(QStringLiteral("in/disc/") + name); }

  // The sheet's disc ripped track by track, or as a range.
  QString TrackLog() const {
    return testsupport::EacLogText("Check / Disc", kSectors, trackCrcs_, {});
  }
  QString RangeLog(std::uint32_t crc) const {
    return testsupport::EacLogText("Check / Disc", kSectors, {}, crc);
  }
  QString OtherTrackLog() const {
    return testsupport::EacLogText("Check / Other", kOtherSectors, kOtherCrcs, {});
  }

  // EAC writes its logs in UTF-16LE with a byte-order mark and CRLF.
  void WriteLog(const QString &text) {
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    ASSERT_TRUE(testsupport::WriteFileBytes(In(QStringLiteral("disc.log")),
                                            testsupport::EncodeText(crlf, "UTF-16LE", true)));
  }

  TRun Convert(const QStringList &extra = {}) {
    const QString ini = dir_.filePath(QStringLiteral("run.ini"));
    EXPECT_TRUE(testsupport::WriteFileBytes(ini, "[System]\r\nCheckCRC=1\r\n"));
    const QString out = dir_.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            QStringList{"--ini", ini, "--dir", dir_.filePath(QStringLiteral("in")), "--output-home",
                        out, "--lame", QStandardPaths::findExecutable(QStringLiteral("lame"))} +
                extra);
    TRun run;
    // A log that blocks its reader would hold the run for ever; any sound run ends long before.
    if (!p.waitForFinished(180000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "the run did not end";
      return run;
    }
    run.Output = QString::fromUtf8(p.readAll());
    run.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
  }

  QString ImageLine(const QString &verdict) const {
    return str::Format(str::_log_sds_CueFileInfoCRC_Check,
                       {verdict, imageCrc_, str::_log_CueFileInfoCRCModeNORM});
  }
  // Whether the run's summary, after the log's lines, gives the sheet this verdict.
  static bool SummaryHas(const TRun &run, const QString &verdict) {
    const qsizetype at = run.Output.lastIndexOf(str::_msg_CliSummaryHeader);
    return at >= 0 &&
           run.Output.mid(at).contains(str::Format(str::_fmt_s_CliCrcVerdict, {verdict}));
  }

  // Every track agrees with the log, nothing differs, the run succeeds.
  void ExpectTracksAgree(const TRun &run) const {
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    for (int k = 0; k < kTracks; ++k) {
      EXPECT_TRUE(run.Output.contains(
          str::Format(str::_log_d_TrackCopyCrcOK, {trackCrcs_[static_cast<std::size_t>(k)]})))
          << "track " << k + 1 << "\n"
          << run.Output.toStdString();
    }
    EXPECT_FALSE(run.Output.contains(str::_log_CueFileInfoCRC_CheckNG)) << run.Output.toStdString();
  }

  QTemporaryDir dir_;
  QByteArray disc_;
  std::vector<std::uint32_t> trackCrcs_;
  std::uint32_t imageCrc_ = 0;
};

// A track rip's log gives no CRC of the whole audio: the image's line says the tracks' CRCs
// cover it, and nothing differs, whatever track 1's Copy CRC is.
TEST_F(RipLogVerdicts, ATrackRipsLogIsComparedTrackByTrackNotWithTheImagesCrc) {
  ASSERT_NE(trackCrcs_[0], imageCrc_);
  WriteLog(TrackLog());
  TRun run = Convert();
  ExpectTracksAgree(run);
  EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckPerTrack)))
      << run.Output.toStdString();
  EXPECT_TRUE(SummaryHas(run, str::_log_CueFileInfoCRC_CheckPerTrack));

  // Without the per-track check nothing compares the tracks: not known, and no mismatch.
  run = Convert({QStringLiteral("--track-check"), QStringLiteral("off")});
  EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckPerTrackUnchecked)))
      << run.Output.toStdString();
  EXPECT_FALSE(run.Output.contains(str::_log_CueFileInfoCRC_CheckNG));
  EXPECT_FALSE(run.Output.contains(QStringLiteral("Copy CRC :")));
}

// A range rip's log gives the image's CRC, which is compared as ever.
TEST_F(RipLogVerdicts, ARangeRipsLogIsComparedWithTheImagesCrc) {
  WriteLog(RangeLog(imageCrc_));
  TRun run = Convert();
  EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckOK)))
      << run.Output.toStdString();
  EXPECT_TRUE(SummaryHas(run, str::_log_CueFileInfoCRC_CheckOK));

  WriteLog(RangeLog(imageCrc_ ^ 0x10u));
  run = Convert();
  EXPECT_TRUE(
      run.Output.contains(str::Format(str::_log_sXXs_CueFileInfoCRC_Mismatch,
                                      {str::_log_CueFileInfoCRC_CheckNG, imageCrc_,
                                       imageCrc_ ^ 0x10u, str::_log_CueFileInfoCRCModeNORM})))
      << run.Output.toStdString();
  EXPECT_TRUE(SummaryHas(run, str::_log_CueFileInfoCRC_CheckNG));
}

// Two discs' logs in one file, in either order: the sheet's disc is compared, the other left.
TEST_F(RipLogVerdicts, OfTwoDiscsLogsInOneFileTheSheetsIsCompared) {
  const QString chosen[] = {
      str::Format(str::_log_sdd_RipLogDiscChosen, {In(QStringLiteral("disc.log")), 2, 1}),
      str::Format(str::_log_sdd_RipLogDiscChosen, {In(QStringLiteral("disc.log")), 2, 2})};
  for (bool sheetsFirst : {true, false}) {
    SCOPED_TRACE(sheetsFirst ? "the sheet's disc first" : "the sheet's disc second");
    WriteLog(sheetsFirst ? TrackLog() + OtherTrackLog() : OtherTrackLog() + TrackLog());
    TRun run = Convert();
    ExpectTracksAgree(run);
    EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckPerTrack)))
        << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(chosen[sheetsFirst ? 0 : 1])) << run.Output.toStdString();

    const QString otherRange =
        testsupport::EacLogText("Check / Other", kOtherSectors, {}, 0x0BADF00Du);
    WriteLog(sheetsFirst ? RangeLog(imageCrc_) + otherRange : otherRange + RangeLog(imageCrc_));
    run = Convert();
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckOK)))
        << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(str::_log_CueFileInfoCRC_CheckNG));

    // The dry run says which disc's log it takes.
    run = Convert({QStringLiteral("--dry-run")});
    EXPECT_TRUE(run.Output.contains(chosen[sheetsFirst ? 0 : 1])) << run.Output.toStdString();
  }
}

// Logs of which none fits the sheet, or two fit it alike: nothing is compared, one line says why
// (whichever check is on), and nothing is called a mismatch.
TEST_F(RipLogVerdicts, WhenNoLogOrTwoFitTheSheetNothingIsCompared) {
  const QString log = In(QStringLiteral("disc.log"));
  struct Case {
    const char *what;
    QString text;
    QString why;
  };
  const Case cases[] = {
      {"none fits",
       OtherTrackLog() +
           testsupport::EacLogText("Check / Third", {300, 100, 80}, kOtherCrcs, imageCrc_),
       str::Format(str::_log_sd_RipLogNoDiscFits, {log, 2})},
      {"two fit alike",
       testsupport::EacLogText("Check / Disc", {150, 180, 151}, kOtherCrcs, imageCrc_ ^ 1u) +
           testsupport::EacLogText("Check / Disc", {150, 180, 149}, trackCrcs_, {}),
       str::Format(str::_log_sd_RipLogDiscsAmbiguous, {log, 2})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteLog(c.text);
    for (const char *trackCheck : {"on", "off"}) {
      SCOPED_TRACE(trackCheck);
      const TRun run = Convert({QStringLiteral("--track-check"), QString::fromLatin1(trackCheck)});
      EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
      EXPECT_EQ(run.Output.count(c.why), 1) << run.Output.toStdString();
      EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckUK)));
      EXPECT_FALSE(run.Output.contains(QStringLiteral("Copy CRC :")));
      EXPECT_FALSE(run.Output.contains(str::_log_CueFileInfoCRC_CheckNG));
    }
    const TRun plan = Convert({QStringLiteral("--dry-run")});
    EXPECT_TRUE(plan.Output.contains(c.why)) << plan.Output.toStdString();
    EXPECT_FALSE(plan.Output.contains(str::_log_s_TrackCheckPlan.left(5)));
  }
}

// A log that is a link to a device that never ends, or a FIFO without a writer, is passed over:
// the run and the dry run end, with nothing compared; a regular log beside them is used.
TEST_F(RipLogVerdicts, ALogThatIsNoRegularFileIsPassedOver) {
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), In(QStringLiteral("disc.log"))));
  ASSERT_EQ(mkfifo(QFile::encodeName(In(QStringLiteral("fifo.log"))).constData(), 0600), 0);
  TRun run = Convert();
  EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckUK)))
      << run.Output.toStdString();
  EXPECT_TRUE(Convert({QStringLiteral("--dry-run")}).Output.contains(str::_log_TrackCheckNoLog));

  ASSERT_TRUE(QFile::remove(In(QStringLiteral("fifo.log"))));
  ASSERT_TRUE(QFile::remove(In(QStringLiteral("disc.log"))));
  ASSERT_EQ(mkfifo(QFile::encodeName(In(QStringLiteral("disc.log"))).constData(), 0600), 0);
  ASSERT_TRUE(
      testsupport::WriteFileBytes(In(QStringLiteral("rip.log")),
                                  testsupport::EncodeText(RangeLog(imageCrc_), "UTF-16LE", true)));
  run = Convert();
  EXPECT_TRUE(run.Output.contains(ImageLine(str::_log_CueFileInfoCRC_CheckOK)))
      << run.Output.toStdString();
}

} // namespace
