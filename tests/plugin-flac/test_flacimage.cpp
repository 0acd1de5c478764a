// A FLAC image through the whole program: the example album converted by quarrow-cli with the
// real lame, once from its WAV image and once from its FLAC image, gives the same MP3 files byte
// for byte; a FLAC image damaged inside track 2 gives track 1 as from the WAV and no file for
// any track from the damage on (the stream cannot be trusted to be where the next track starts),
// and the run ends as failed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kExamples = QStringLiteral(QUARROW_EXAMPLES_DIR);
const QStringList kTracks = {QStringLiteral("01 夜明けの音.mp3"), QStringLiteral("02 川の流れ.mp3"),
                             QStringLiteral("03 風の歌.mp3"), QStringLiteral("04 星空の下で.mp3")};

QByteArray Bytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Copy(const QString &from, const QString &to) {
  QDir().mkpath(QFileInfo(to).path());
  return QFile::copy(from, to);
}

// Converts every cue sheet under in/ into out/; the exit code.
int Convert(const QTemporaryDir &dir) {
  QFile ini(dir.filePath(QStringLiteral("run.ini")));
  if (!ini.open(QIODevice::WriteOnly))
    return -1;
  ini.close();
  QDir().mkpath(dir.filePath(QStringLiteral("out")));
  QProcess cli;
  cli.setProcessChannelMode(QProcess::MergedChannels);
  cli.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            {"--ini", ini.fileName(), "--dir", dir.filePath(QStringLiteral("in")), "--output-home",
             dir.filePath(QStringLiteral("out")), "--lame",
             QStandardPaths::findExecutable(QStringLiteral("lame"))});
  if (!cli.waitForFinished(240000))
    return -1;
  cli.readAll();
  return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

TEST(FlacImage, ConvertsToTheSameMp3FilesAsItsWavImage) {
  QTemporaryDir dir;
  for (const char *name :
       {"album/album.cue", "album/album.wav", "album-flac/album.cue", "album-flac/album.flac"})
    ASSERT_TRUE(Copy(kExamples + QLatin1Char('/') + QLatin1String(name),
                     dir.filePath(QStringLiteral("in/") + QLatin1String(name))))
        << name;
  ASSERT_EQ(Convert(dir), 0);
  for (const QString &track : kTracks) {
    const QByteArray fromWav = Bytes(dir.filePath(QStringLiteral("out/album/") + track));
    ASSERT_GT(fromWav.size(), 10000) << track.toStdString();
    EXPECT_TRUE(fromWav == Bytes(dir.filePath(QStringLiteral("out/album-flac/") + track)))
        << track.toStdString();
  }
}

// Damage inside track 2 fails that track alone: every other track is read from its own first
// frame and comes out as from the undamaged image.
TEST(FlacImage, DamageInsideTrackTwoFailsThatTrackAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(Copy(kExamples + QStringLiteral("/album/album.cue"),
                   dir.filePath(QStringLiteral("in/album/album.cue"))));
  ASSERT_TRUE(Copy(kExamples + QStringLiteral("/album/album.wav"),
                   dir.filePath(QStringLiteral("in/album/album.wav"))));
  ASSERT_TRUE(Copy(kExamples + QStringLiteral("/album-flac/album.cue"),
                   dir.filePath(QStringLiteral("in/damaged/album.cue"))));
  // Track 2 runs from 9 s to 15 s of the 26 s image: 45 % in lies inside it.
  QByteArray flac = Bytes(kExamples + QStringLiteral("/album-flac/album.flac"));
  ASSERT_FALSE(flac.isEmpty());
  const qsizetype at = flac.size() * 45 / 100;
  flac[at] = static_cast<char>(flac[at] ^ 0x10);
  QFile damaged(dir.filePath(QStringLiteral("in/damaged/album.flac")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(flac);
  damaged.close();

  EXPECT_EQ(Convert(dir), 1) << "the run reports a failure";
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/damaged/") + kTracks[1])));
  for (int i = 0; i < kTracks.size(); ++i) {
    if (i == 1)
      continue;
    const QByteArray good = Bytes(dir.filePath(QStringLiteral("out/album/") + kTracks[i]));
    ASSERT_GT(good.size(), 10000) << kTracks[i].toStdString();
    EXPECT_TRUE(good == Bytes(dir.filePath(QStringLiteral("out/damaged/") + kTracks[i])))
        << kTracks[i].toStdString();
  }
}

} // namespace
