// Where tracks end up, through quarrow-cli, the real encoder and real files: a part file left by
// a writer that died is removed by the next run into that folder while a live writer's stays; an
// update run never replaces a file other than the one it examined, nor one that appeared after
// it looked; two update runs of one shelf at once make every track once, each sheet in one run.
#include "clifolders.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/reservednames.h"
#include "testwav.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under dir (hidden ones too), relative to it.
QStringList FilesUnder(const QString &dir) {
  QStringList files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    files << QDir(dir).relativeFilePath(it.next());
  }
  files.sort();
  return files;
}

class PlacementTest : public testsupport::CliFoldersTest {
protected:
  void SetUp() override { ASSERT_TRUE(MakeFolders()); }

  // The encoder behind a script that counts its starts and runs before (shell text, with the
  // track number the run gives the encoder's output in $track).
  void WriteEncoder(const QByteArray &before = QByteArray()) {
    lame_ = CountingLame("lame", "for a; do track=$a; done\ntrack=${track##*/}\n" + before);
  }

  // An album of two one-second tracks, "01 曲1.mp3" and "02 曲2.mp3".
  void MakeAlbum(const QString &dir) {
    const QByteArray cue = "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n"
                           "  TRACK 01 AUDIO\n    TITLE \"曲1\"\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    TITLE \"曲2\"\n    INDEX 01 00:01:00\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + u'/' + dir + "/a.cue", cue));
    ASSERT_TRUE(testsupport::WriteTestWav(in_ + u'/' + dir + "/a.wav", 2 * 44100));
  }

  QStringList Arguments(const QStringList &extra) const {
    return QStringList{"--ini", ini_, "--output-home", out_, "--dir", in_, "--lame", lame_}
           << extra;
  }

  int Run(const QStringList &extra, QString *out) {
    QProcess p;
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Arguments(extra));
    EXPECT_TRUE(p.waitForFinished(300000));
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QString lame_;
};

// The pid of a process that has ended.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

bool IsUpdateMade(const QByteArray &bytes) {
  return bytes.startsWith("ID3") && bytes.contains("quarrow/update-record") && bytes.size() > 1000;
}

} // namespace

// A run into a folder where a killed writer left its part file (the name it writes under, with
// its pid) removes it and says so; the part file of a writer that lives stays. A default run
// makes a numbered folder beside the album's and sweeps there too; an update run works in it.
TEST_F(PlacementTest, ADeadWritersPartFileIsRemovedByTheNextRunIntoThatFolder) {
  WriteEncoder();
  MakeAlbum("album");
  for (const QStringList &mode : {QStringList{}, QStringList{"--update"}}) {
    const QString folder = out_ + "/album";
    QDir().mkpath(folder);
    const pid_t dead = DeadPid();
    const QString deadPart = folder + u'/' + PartFileName(dead, "k1llq");
    const QString livePart = folder + u'/' + PartFileName(getpid(), "l1ve");
    ASSERT_TRUE(testsupport::WriteFileBytes(deadPart, "half a track"));
    ASSERT_TRUE(testsupport::WriteFileBytes(livePart, "a track being written"));
    QString out;
    ASSERT_EQ(Run(mode, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(deadPart)) << mode.join(' ').toStdString();
    EXPECT_TRUE(out.contains(
        str::Format(str::_log_ds_StalePartFileRemoved, {static_cast<int>(dead), deadPart})))
        << out.toStdString();
    EXPECT_EQ(ReadAll(livePart), "a track being written");
    EXPECT_FALSE(out.contains(livePart)) << out.toStdString();
    QFile::remove(livePart);
  }
  // Nothing of the runs' own is left beside the tracks.
  EXPECT_EQ(FilesUnder(out_), (QStringList{"album(1)/01 曲1.mp3", "album(1)/02 曲2.mp3",
                                           "album/01 曲1.mp3", "album/02 曲2.mp3"}));
}

// Between the update run's look at a track's name and the placement of its new file (while the
// encoder runs), another program puts a file there, replaces the one examined, or writes into
// it: the track fails, saying why, and that file stays as it is. Untouched, the examined file is
// replaced.
TEST_F(PlacementTest, AnUpdateRunReplacesOnlyTheFileItExamined) {
  struct TCase {
    const char *Name;
    QByteArray Before;    // under the name when the run starts (empty: nothing)
    QByteArray Meanwhile; // shell text run as the encoder starts, $f being the name
    QByteArray After;     // what stands there at the end (empty: the new file)
  };
  const TCase cases[] = {
      {"appears", "", "printf planted > \"$f\"", "planted"},
      {"replaced", "foreign", "printf planted > \"$f.new\" && mv \"$f.new\" \"$f\"", "planted"},
      {"written into", "foreign", "printf planted >> \"$f\"", "foreignplanted"},
      {"untouched", "foreign", "", ""},
  };
  MakeAlbum("album");
  const QString name = QStringLiteral("01 曲1.mp3");
  const QString target = out_ + "/album/" + name;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(out_ + "/album").removeRecursively();
    QDir().mkpath(out_ + "/album");
    if (!c.Before.isEmpty()) {
      ASSERT_TRUE(testsupport::WriteFileBytes(target, c.Before));
    }
    WriteEncoder("f='" + target.toUtf8() + "'\nif [ \"$track\" = 1 ]; then " +
                 (c.Meanwhile.isEmpty() ? QByteArray(":") : c.Meanwhile) + "; fi");
    QString out;
    const int exit = Run({"--update"}, &out);
    EXPECT_TRUE(IsUpdateMade(ReadAll(out_ + "/album/02 曲2.mp3"))) << out.toStdString();
    const QString refused = str::Format(str::_err_s_UpdateFileChanged, {name});
    if (c.After.isEmpty()) {
      EXPECT_EQ(exit, 0) << out.toStdString();
      EXPECT_TRUE(IsUpdateMade(ReadAll(target)));
      EXPECT_FALSE(out.contains(refused));
    } else {
      EXPECT_EQ(exit, 1) << out.toStdString();
      EXPECT_EQ(ReadAll(target), c.After);
      EXPECT_TRUE(out.contains(refused)) << out.toStdString();
    }
    EXPECT_EQ(FilesUnder(out_ + "/album"), (QStringList{name, "02 曲2.mp3"}));
  }
}

// Two update runs of one shelf started together: each sheet is worked on by one of them while
// the other passes it by and says so; every track is encoded exactly once, and a third run finds
// every file whole and made from this audio with these settings.
TEST_F(PlacementTest, TwoUpdateRunsAtOnceMakeEveryTrackOnce) {
  // A slow encoder, so that the runs meet at the sheets.
  WriteEncoder("sleep 1");
  const QStringList albums{"album1", "album2", "album3"};
  for (const QString &album : albums) {
    MakeAlbum(album);
  }
  QProcess first, second;
  first.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Arguments({"--update"}));
  second.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Arguments({"--update"}));
  ASSERT_TRUE(first.waitForFinished(300000));
  ASSERT_TRUE(second.waitForFinished(300000));
  const QString logs[] = {QString::fromUtf8(first.readAllStandardOutput()),
                          QString::fromUtf8(second.readAllStandardOutput())};
  EXPECT_EQ(Calls(), 6) << logs[0].toStdString() << logs[1].toStdString();

  int passedBy = 0;
  for (const QString &album : albums) {
    const QString line =
        str::Format(str::_log_s_UpdateSheetPassedBy, {QDir::cleanPath(out_ + u'/' + album)});
    const int runs = (logs[0].contains(line) ? 1 : 0) + (logs[1].contains(line) ? 1 : 0);
    EXPECT_LE(runs, 1) << album.toStdString() << " was passed by by both runs";
    passedBy += runs;
  }
  EXPECT_GE(passedBy, 1) << logs[0].toStdString() << logs[1].toStdString();
  // A run that passed nothing by converted or kept every track.
  for (int i = 0; i < 2; ++i) {
    if (!logs[i].contains(str::Format(str::_log_s_UpdateSheetPassedBy, {QString()}))) {
      EXPECT_EQ((i == 0 ? first : second).exitCode(), 0) << logs[i].toStdString();
    }
  }

  QStringList expected;
  for (const QString &album : albums) {
    expected << album + "/01 曲1.mp3" << album + "/02 曲2.mp3";
  }
  EXPECT_EQ(FilesUnder(out_), expected);
  for (const QString &file : expected) {
    EXPECT_TRUE(IsUpdateMade(ReadAll(out_ + u'/' + file))) << file.toStdString();
  }
  QString out;
  EXPECT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 6);
  EXPECT_EQ(static_cast<int>(out.count(str::_log_UpdateSkip)), 6) << out.toStdString();
}
