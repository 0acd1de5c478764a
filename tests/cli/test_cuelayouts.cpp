// One disc in the layouts rippers write it in, converted by the real quarrow-cli and lame: a
// single image; one file per track with each gap at the end of the track before (EAC's
// "noncompliant" sheet, here as FLAC files); one file per track with each gap at the start of its
// own track's file (so the track before reads the end of one file and the start of the next);
// one file per track with the gaps left out. The first three give MP3 files that decode to the
// same PCM; the last gives each track the length of its file. Every layout's CRC is checked
// against a rip log holding the CRC of its files' PCM joined in order.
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
constexpr std::uint32_t kRate = 44100;

// The disc in CD frames (75 a second): track 1 has 30 frames before its INDEX 01; track 2 a
// gap of 75, track 3 a gap of 40.
struct TTrackPlace {
  std::uint32_t Index00;
  std::uint32_t Index01;
};
const TTrackPlace kTracks[] = {{0, 30}, {200, 275}, {420, 460}};
constexpr std::uint32_t kDiscEnd = 600;
const char *const kTitles[] = {"One", "Two", "Three"};

QString Msf(std::uint32_t cdFrames) {
  return QStringLiteral("%1:%2:%3")
      .arg(cdFrames / 75 / 60, 2, 10, QLatin1Char('0'))
      .arg(cdFrames / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(cdFrames % 75, 2, 10, QLatin1Char('0'));
}

// The disc's PCM: 16-bit stereo, a tone per track and a little noise, so that a frame in the
// wrong place changes what lame makes of it.
QByteArray DiscPcm() {
  const std::uint32_t frames = kDiscEnd * kCdFrame;
  QByteArray pcm(static_cast<qsizetype>(frames) * 4, Qt::Uninitialized);
  std::uint32_t noise = 12345;
  for (std::uint32_t f = 0; f < frames; ++f) {
    int track = 0;
    while (track < 2 && f >= kTracks[track + 1].Index00 * kCdFrame)
      ++track;
    for (int c = 0; c < 2; ++c) {
      noise = noise * 1103515245u + 12345u;
      const double v = 9000.0 * std::sin(f * (0.02 + 0.015 * track) + c) +
                       static_cast<double>(noise >> 20) - 2048.0;
      qToLittleEndian(static_cast<std::int16_t>(v), pcm.data() + (f * 4 + c * 2));
    }
  }
  return pcm;
}

QByteArray Slice(const QByteArray &pcm, std::uint32_t fromCd, std::uint32_t toCd) {
  return pcm.mid(static_cast<qsizetype>(fromCd) * kCdFrame * 4,
                 static_cast<qsizetype>(toCd - fromCd) * kCdFrame * 4);
}

// The data chunk of a WAV file.
QByteArray WavData(const QByteArray &wav) {
  for (qsizetype at = 12; at + 8 <= wav.size();) {
    const std::uint32_t size = qFromLittleEndian<std::uint32_t>(wav.constData() + at + 4);
    if (wav.mid(at, 4) == "data")
      return wav.mid(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

QByteArray Bytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's exit code (-1 when it did not end by itself), its output in output.
int Exit(const QString &program, const QStringList &arguments, QString *output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(240000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  const QString text = QString::fromUtf8(p.readAll());
  if (output)
    *output = text;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The PCM lame decodes an MP3 file to.
QByteArray Decoded(const QString &mp3) {
  const QString wav = mp3 + QStringLiteral(".wav");
  if (!encodedaudio::Run(QStringLiteral("lame"), {"--decode", "-S", mp3, wav}))
    return {};
  return WavData(Bytes(wav));
}

std::uint32_t Crc32(const QByteArray &bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()),
                                          static_cast<uInt>(bytes.size())));
}

class CueLayouts : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    pcm_ = DiscPcm();
  }

  QString In(const QString &layout, const QString &name = {}) const {
    return dir_.filePath(QStringLiteral("in/") + layout + (name.isEmpty() ? "" : "/" + name));
  }

  // Writes the layout's files (name, first and end CD frame of the disc), its sheet made of
  // the lines, and a rip log with the CRC of the files' PCM in order.
  void Layout(const QString &layout, const std::vector<std::tuple<QString, int, int>> &files,
              const QStringList &lines) {
    QByteArray joined;
    for (const auto &[name, from, to] : files) {
      const QByteArray pcm = Slice(pcm_, from, to);
      joined += pcm;
      ASSERT_TRUE(testsupport::WriteFileBytes(
          In(layout, name), encodedaudio::WavFile(encodedaudio::Pcm(2, kRate, 16), pcm)));
      if (name.endsWith(QLatin1String(".flac"))) {
        const QString wav = In(layout, name + QStringLiteral(".wav"));
        ASSERT_TRUE(QFile::rename(In(layout, name), wav));
        ASSERT_TRUE(
            encodedaudio::Run(QStringLiteral("flac"), {"-s", "-f", "-o", In(layout, name), wav}));
        ASSERT_TRUE(QFile::remove(wav));
      }
    }
    QStringList sheet = {QStringLiteral("PERFORMER \"Layouts\""), QStringLiteral("TITLE \"Disc\"")};
    sheet += lines;
    ASSERT_TRUE(testsupport::WriteFileBytes(In(layout, QStringLiteral("disc.cue")),
                                            sheet.join(QStringLiteral("\r\n")).toUtf8()));
    ASSERT_TRUE(testsupport::WriteFileBytes(In(layout, QStringLiteral("disc.log")),
                                            QStringLiteral("     Copy CRC %1\r\n")
                                                .arg(Crc32(joined), 8, 16, QLatin1Char('0'))
                                                .toUtf8()));
    crcs_[layout] = Crc32(joined);
  }

  static QStringList Track(int k, const QStringList &lines) {
    return QStringList{QStringLiteral("  TRACK %1 AUDIO").arg(k + 1, 2, 10, QLatin1Char('0')),
                       QStringLiteral("    TITLE \"%1\"").arg(QLatin1String(kTitles[k]))} +
           lines;
  }

  // Converts every layout (or only shows what it would do); the CLI's output. expectedExit: what
  // the CLI must end with.
  QString Convert(int expectedExit = 0, bool dryRun = false, const QStringList &extra = {}) {
    const QString ini = dir_.filePath(QStringLiteral("run.ini"));
    EXPECT_TRUE(testsupport::WriteFileBytes(ini, "[System]\r\nCheckCRC=1\r\n"));
    QDir().mkpath(dir_.filePath(QStringLiteral("out")));
    QStringList arguments = {
        "--ini",         ini,
        "--dir",         dir_.filePath(QStringLiteral("in")),
        "--output-home", dir_.filePath(QStringLiteral("out")),
        "--lame",        QStandardPaths::findExecutable(QStringLiteral("lame"))};
    if (dryRun)
      arguments << QStringLiteral("--dry-run");
    arguments << extra;
    QString output;
    EXPECT_EQ(Exit(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), arguments, &output),
              expectedExit)
        << output.toStdString();
    return output;
  }

  QString Mp3(const QString &layout, int k) const {
    return dir_.filePath(QStringLiteral("out/%1/%2 %3.mp3")
                             .arg(layout)
                             .arg(k + 1, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(kTitles[k])));
  }

  QTemporaryDir dir_;
  QByteArray pcm_;
  std::map<QString, std::uint32_t> crcs_;
};

} // namespace

TEST_F(CueLayouts, ThreeLayoutsOfOneDisc) {
  const auto [t1, t2, t3] = kTracks;
  Layout(QStringLiteral("image"), {{QStringLiteral("disc.wav"), 0, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"disc.wav\" WAVE")} +
             Track(0, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t1.Index01)}) +
             Track(1, {"    INDEX 00 " + Msf(t2.Index00), "    INDEX 01 " + Msf(t2.Index01)}) +
             Track(2, {"    INDEX 00 " + Msf(t3.Index00), "    INDEX 01 " + Msf(t3.Index01)}));
  // Each file runs from its track's INDEX 01 to the next one's; the sheet names the next
  // track's INDEX 00 in the file before.
  Layout(QStringLiteral("appended"),
         {{QStringLiteral("01.flac"), 0, t2.Index01},
          {QStringLiteral("02.flac"), t2.Index01, t3.Index01},
          {QStringLiteral("03.flac"), t3.Index01, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"01.flac\" WAVE")} +
             Track(0, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t1.Index01)}) +
             Track(1, {"    INDEX 00 " + Msf(t2.Index00), "FILE \"02.flac\" WAVE",
                       "    INDEX 01 00:00:00"}) +
             Track(2, {"    INDEX 00 " + Msf(t3.Index00 - t2.Index01), "FILE \"03.flac\" WAVE",
                       "    INDEX 01 00:00:00"}));
  // Each file runs from its track's INDEX 00: the gap at its start belongs to the track before.
  Layout(QStringLiteral("prepended"),
         {{QStringLiteral("01.wav"), 0, t2.Index00},
          {QStringLiteral("02.wav"), t2.Index00, t3.Index00},
          {QStringLiteral("03.wav"), t3.Index00, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"01.wav\" WAVE")} +
             Track(0, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t1.Index01)}) +
             QStringList{QStringLiteral("FILE \"02.wav\" WAVE")} +
             Track(1, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t2.Index01 - t2.Index00)}) +
             QStringList{QStringLiteral("FILE \"03.wav\" WAVE")} +
             Track(2, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t3.Index01 - t3.Index00)}));
  // No gap audio at all: each file is its track from INDEX 01 to the next one's INDEX 00.
  Layout(QStringLiteral("leftout"),
         {{QStringLiteral("01.wav"), t1.Index01, t2.Index00},
          {QStringLiteral("02.wav"), t2.Index01, t3.Index00},
          {QStringLiteral("03.wav"), t3.Index01, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"01.wav\" WAVE")} + Track(0, {"    INDEX 01 00:00:00"}) +
             QStringList{QStringLiteral("FILE \"02.wav\" WAVE")} +
             Track(1, {"    PREGAP " + Msf(t2.Index01 - t2.Index00), "    INDEX 01 00:00:00"}) +
             QStringList{QStringLiteral("FILE \"03.wav\" WAVE")} +
             Track(2, {"    PREGAP " + Msf(t3.Index01 - t3.Index00), "    INDEX 01 00:00:00"}));

  // The dry run reads every sheet and opens every file, and makes nothing.
  EXPECT_TRUE(Convert(0, true).contains(
      str::Format(str::_log_s_CueWideDialect, {str::Format(str::_log_d_CueWideFiles, {3})})));
  EXPECT_FALSE(QFileInfo::exists(Mp3(QStringLiteral("prepended"), 0)));

  const QString output = Convert();
  for (const auto &[layout, crc] : crcs_) {
    EXPECT_TRUE(output.contains(
        str::Format(str::_log_sds_CueFileInfoCRC_Check,
                    {str::_log_CueFileInfoCRC_CheckOK, crc, str::_log_CueFileInfoCRCModeNORM})))
        << layout.toStdString() << "\n"
        << output.toStdString();
  }
  EXPECT_TRUE(output.contains(
      str::Format(str::_log_s_CueWideDialect, {str::Format(str::_log_d_CueWideFiles, {3})})));
  // Three layouts share the disc's CRC: none of the four may have failed its check.
  for (const QString &verdict :
       {str::_log_CueFileInfoCRC_CheckNG, str::_log_CueFileInfoCRC_CheckUK}) {
    const QString line = str::Format(str::_log_sds_CueFileInfoCRC_Check,
                                     {verdict, 0, str::_log_CueFileInfoCRCModeNORM});
    EXPECT_FALSE(output.contains(line.left(line.indexOf(u'[')))) << output.toStdString();
  }

  // The single image's tracks as lame gives them back, against the other layouts'.
  const std::uint32_t ends[] = {t2.Index01, t3.Index01, kDiscEnd};
  for (int k = 0; k < 3; ++k) {
    const QByteArray image = Decoded(Mp3(QStringLiteral("image"), k));
    const std::uint32_t from = k == 0 ? 0 : kTracks[k].Index01;
    // lame gives back exactly the frames it was given.
    EXPECT_EQ(image.size(), static_cast<qsizetype>(ends[k] - from) * kCdFrame * 4) << k;
    for (const char *layout : {"appended", "prepended"}) {
      const QByteArray other = Decoded(Mp3(QLatin1String(layout), k));
      EXPECT_FALSE(other.isEmpty()) << layout << " " << k;
      EXPECT_TRUE(other == image) << layout << " track " << k + 1;
    }
    const std::uint32_t leftOutEnd = k == 2 ? kDiscEnd : kTracks[k + 1].Index00;
    EXPECT_EQ(Decoded(Mp3(QStringLiteral("leftout"), k)).size(),
              static_cast<qsizetype>(leftOutEnd - kTracks[k].Index01) * kCdFrame * 4)
        << "left out " << k + 1;
  }
}

// The audio before track 1's INDEX 01 (30 CD frames of tone here): a file of its own numbered
// 00 that lame gives back as exactly those frames, with track 1 from its INDEX 01; or in no file,
// track 1 the same; either way the image's CRC, which still reads those frames, matches the
// log's. Digital silence there is never made a file: it stays with track 1.
TEST_F(CueLayouts, HiddenFirstTrackAsAFileOfItsOwnOrLeftOut) {
  const auto [t1, t2, t3] = kTracks;
  const QStringList sheet = QStringList{QStringLiteral("FILE \"disc.wav\" WAVE")} +
                            Track(0, {"    INDEX 01 " + Msf(t1.Index01)}) +
                            Track(1, {"    INDEX 01 " + Msf(t2.Index01)}) +
                            Track(2, {"    INDEX 01 " + Msf(t3.Index01)});
  const auto crcOk = [&](const QString &output, const QString &layout) {
    return output.contains(str::Format(
        str::_log_sds_CueFileInfoCRC_Check,
        {str::_log_CueFileInfoCRC_CheckOK, crcs_[layout], str::_log_CueFileInfoCRCModeNORM}));
  };
  const QString length = Msf(t1.Index01);
  const auto frames = [](std::uint32_t cd) { return static_cast<qsizetype>(cd) * kCdFrame * 4; };

  Layout(QStringLiteral("file"), {{QStringLiteral("disc.wav"), 0, kDiscEnd}}, sheet);
  QString output = Convert(0, true, {"--htoa", "file"});
  EXPECT_TRUE(output.contains(str::Format(str::_log_s_HiddenTrackOwn, {length})))
      << output.toStdString();
  EXPECT_TRUE(output.contains(str::Format(str::_log_s_MP3FileName, {"00 .mp3"})));
  output = Convert(0, false, {"--htoa", "file"});
  EXPECT_TRUE(crcOk(output, QStringLiteral("file"))) << output.toStdString();
  const QString hidden = dir_.filePath(QStringLiteral("out/file/00 .mp3"));
  EXPECT_EQ(Decoded(hidden).size(), frames(t1.Index01));
  EXPECT_EQ(Decoded(Mp3(QStringLiteral("file"), 0)).size(), frames(t2.Index01 - t1.Index01));
  EXPECT_EQ(Decoded(Mp3(QStringLiteral("file"), 2)).size(), frames(kDiscEnd - t3.Index01));
  ASSERT_TRUE(QDir(In(QStringLiteral("file"))).removeRecursively());

  Layout(QStringLiteral("omit"), {{QStringLiteral("disc.wav"), 0, kDiscEnd}}, sheet);
  output = Convert(0, false, {"--htoa", "omit"});
  EXPECT_TRUE(output.contains(str::Format(str::_log_s_HiddenTrackLeftOut, {length})));
  EXPECT_TRUE(crcOk(output, QStringLiteral("omit"))) << output.toStdString();
  EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("out/omit"))).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(Decoded(Mp3(QStringLiteral("omit"), 0)).size(), frames(t2.Index01 - t1.Index01));
  ASSERT_TRUE(QDir(In(QStringLiteral("omit"))).removeRecursively());

  pcm_.replace(0, frames(t1.Index01), QByteArray(frames(t1.Index01), '\0'));
  Layout(QStringLiteral("silent"), {{QStringLiteral("disc.wav"), 0, kDiscEnd}}, sheet);
  output = Convert(0, false, {"--htoa", "file"});
  EXPECT_TRUE(output.contains(str::Format(str::_log_s_HiddenTrackSilent, {length})));
  EXPECT_TRUE(crcOk(output, QStringLiteral("silent"))) << output.toStdString();
  EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("out/silent"))).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(Decoded(Mp3(QStringLiteral("silent"), 0)).size(), frames(t2.Index01));
}

// Damage inside the gap at the start of 02.flac fails track 1, which reads that gap, with the
// frames it misses; track 2 starts behind the damage and comes out whole, as from the image.
TEST_F(CueLayouts, DamageInTheNextFilesGapFailsTheTrackBefore) {
  const auto [t1, t2, t3] = kTracks;
  Layout(QStringLiteral("image"), {{QStringLiteral("disc.wav"), 0, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"disc.wav\" WAVE")} +
             Track(0, {"    INDEX 01 " + Msf(t1.Index01)}) +
             Track(1, {"    INDEX 01 " + Msf(t2.Index01)}) +
             Track(2, {"    INDEX 01 " + Msf(t3.Index01)}));
  Layout(QStringLiteral("damaged"),
         {{QStringLiteral("01.flac"), 0, t2.Index00},
          {QStringLiteral("02.flac"), t2.Index00, kDiscEnd}},
         QStringList{QStringLiteral("FILE \"01.flac\" WAVE")} +
             Track(0, {"    INDEX 01 " + Msf(t1.Index01)}) +
             QStringList{QStringLiteral("FILE \"02.flac\" WAVE")} +
             Track(1, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t2.Index01 - t2.Index00)}) +
             Track(2, {"    INDEX 01 " + Msf(t3.Index01 - t2.Index00)}));
  // The gap is the first 75 of the file's 400 CD frames: 8 % in lies inside it.
  const QString flac = In(QStringLiteral("damaged"), QStringLiteral("02.flac"));
  QByteArray bytes = Bytes(flac);
  ASSERT_FALSE(bytes.isEmpty());
  const qsizetype at = bytes.size() * 8 / 100;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  ASSERT_TRUE(testsupport::WriteFileBytes(flac, bytes));

  const QString output = Convert(1);
  EXPECT_FALSE(QFileInfo::exists(Mp3(QStringLiteral("damaged"), 0)));
  const QString shortLine =
      str::_err_d_AudioDataShort.left(str::_err_d_AudioDataShort.indexOf(u'('));
  EXPECT_TRUE(output.contains(shortLine)) << output.toStdString();
  for (int k = 1; k < 3; ++k) {
    const QByteArray image = Decoded(Mp3(QStringLiteral("image"), k));
    EXPECT_FALSE(image.isEmpty());
    EXPECT_TRUE(Decoded(Mp3(QStringLiteral("damaged"), k)) == image) << "track " << k + 1;
  }
}

// One file per track with the gaps appended to the track before, and with the gaps left out:
// the rip log lists each file's Copy CRC in a block of its track, and every track's check
// agrees, since each track reads exactly its file's frames. The appended layout's first file
// holds audio before track 1's INDEX 01, which is part of its file and so of its Copy CRC.
TEST_F(CueLayouts, TrackPerFileLayoutsAgainstPerTrackCopyCrcs) {
  const auto [t1, t2, t3] = kTracks;
  struct TFile {
    QString name;
    std::uint32_t from, to;
  };
  const std::map<QString, std::vector<TFile>> layouts = {
      {QStringLiteral("appended"),
       {{QStringLiteral("01.flac"), 0, t2.Index01},
        {QStringLiteral("02.flac"), t2.Index01, t3.Index01},
        {QStringLiteral("03.flac"), t3.Index01, kDiscEnd}}},
      {QStringLiteral("leftout"),
       {{QStringLiteral("01.wav"), t1.Index01, t2.Index00},
        {QStringLiteral("02.wav"), t2.Index01, t3.Index00},
        {QStringLiteral("03.wav"), t3.Index01, kDiscEnd}}}};
  const auto files = [&](const QString &layout) {
    std::vector<std::tuple<QString, int, int>> list;
    for (const TFile &f : layouts.at(layout))
      list.emplace_back(f.name, f.from, f.to);
    return list;
  };
  Layout(QStringLiteral("appended"), files(QStringLiteral("appended")),
         QStringList{QStringLiteral("FILE \"01.flac\" WAVE")} +
             Track(0, {"    INDEX 00 00:00:00", "    INDEX 01 " + Msf(t1.Index01)}) +
             Track(1, {"    INDEX 00 " + Msf(t2.Index00), "FILE \"02.flac\" WAVE",
                       "    INDEX 01 00:00:00"}) +
             Track(2, {"    INDEX 00 " + Msf(t3.Index00 - t2.Index01), "FILE \"03.flac\" WAVE",
                       "    INDEX 01 00:00:00"}));
  Layout(QStringLiteral("leftout"), files(QStringLiteral("leftout")),
         QStringList{QStringLiteral("FILE \"01.wav\" WAVE")} + Track(0, {"    INDEX 01 00:00:00"}) +
             QStringList{QStringLiteral("FILE \"02.wav\" WAVE")} +
             Track(1, {"    PREGAP " + Msf(t2.Index01 - t2.Index00), "    INDEX 01 00:00:00"}) +
             QStringList{QStringLiteral("FILE \"03.wav\" WAVE")} +
             Track(2, {"    PREGAP " + Msf(t3.Index01 - t3.Index00), "    INDEX 01 00:00:00"}));
  // The log of a track-per-file rip, as EAC writes it: a block per track with its file's CRC.
  for (const auto &[layout, list] : layouts) {
    QString log = QStringLiteral("Exact Audio Copy V1.0 beta 3 from 29. August 2011\r\n\r\n");
    for (std::size_t k = 0; k < list.size(); ++k) {
      log += QStringLiteral("Track %1\r\n\r\n     Filename C:\\rip\\%2\r\n\r\n"
                            "     Copy CRC %3\r\n     Copy OK\r\n\r\n")
                 .arg(k + 1, 2, 10, QLatin1Char(' '))
                 .arg(list[k].name)
                 .arg(Crc32(Slice(pcm_, list[k].from, list[k].to)), 8, 16, QLatin1Char('0'));
    }
    log += QStringLiteral("No errors occurred\r\n\r\nEnd of status report\r\n");
    ASSERT_TRUE(testsupport::WriteFileBytes(In(layout, QStringLiteral("disc.log")), log.toUtf8()));
  }

  const QString output = Convert();
  for (const auto &[layout, list] : layouts) {
    for (const TFile &f : list) {
      EXPECT_TRUE(output.contains(
          str::Format(str::_log_d_TrackCopyCrcOK, {Crc32(Slice(pcm_, f.from, f.to))})))
          << layout.toStdString() << " " << f.name.toStdString() << "\n"
          << output.toStdString();
    }
  }
  EXPECT_FALSE(output.contains(QString::fromUtf8("不一致 (計算値"))) << output.toStdString();
}
