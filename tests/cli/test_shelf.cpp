// Many runs over one shelf, with quarrow-cli, the real encoder and real files: shares of a shelf
// (--shard) cover every sheet exactly once; three cooperating update runs started together by
// GNU parallel make every track exactly once, the same bytes as one run; a run killed in the
// middle of an album leaves it to the others, which finish the shelf with nothing left over.
#include "messages/format.h"
#include "messages/str.h"
#include "testwav.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr int kAlbums = 12;

class ShelfTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    in_ = root_.filePath("in");
    out_ = root_.filePath("out");
    QDir().mkpath(in_);
    QDir().mkpath(out_);
    // The runs' private folders go here, where the test can see what is left of them.
    tmp_ = root_.filePath("tmp");
    QDir().mkpath(tmp_);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("TMPDIR"), tmp_);
    ini_ = root_.filePath("settings.ini");
    ASSERT_TRUE(testsupport::WriteFileBytes(ini_, QByteArray()));
    calls_ = root_.filePath("calls");
    lame_ = Wrapper("lame", "");
    for (int a = 1; a <= kAlbums; ++a)
      MakeAlbum(QStringLiteral("artist %1/album %2").arg((a + 2) / 3).arg(a));
  }

  // The encoder behind a script that counts its starts (one line each) before it runs; extra
  // runs first.
  QString Wrapper(const QString &name, const QByteArray &extra) {
    const QString path = root_.filePath(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, "#!/bin/sh\necho x >> '" + calls_.toUtf8() +
                                                      "'\n" + extra +
                                                      "exec /usr/bin/lame \"$@\"\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  void MakeAlbum(const QString &dir) {
    const QByteArray cue = "TITLE \"棚\"\nFILE \"a.wav\" WAVE\n"
                           "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 00:01:00\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + u'/' + dir + "/a.cue", cue));
    ASSERT_TRUE(testsupport::WriteTestWav(in_ + u'/' + dir + "/a.wav", 2 * 44100));
  }

  QStringList Args(const QString &outHome, const QString &lame) const {
    return {"--ini",  ini_, "--output-home", outHome,  "--dir", in_,
            "--lame", lame, "--update",      "--quiet"};
  }

  // quarrow-cli's exit code and standard output.
  int Cli(const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), args);
    EXPECT_TRUE(p.waitForFinished(300000));
    if (out)
      *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QStringList Listed(const QStringList &extra) {
    QByteArray out;
    EXPECT_EQ(Cli(QStringList{"--ini", ini_, "--dir", in_} << extra, &out), 0);
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
  }

  int Calls() const {
    QFile f(calls_);
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
  }

  // Every file under dir with its bytes.
  static QMap<QString, QByteArray> Files(const QString &dir) {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
      files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
  }

  QTemporaryDir root_;
  QString in_, out_, tmp_, ini_, calls_, lame_;
  QProcessEnvironment env_;
};

TEST_F(ShelfTest, SharesCoverEverySheetExactlyOnce) {
  const QStringList all = Listed({"--list"});
  ASSERT_EQ(all.size(), kAlbums);
  for (const QString &path : all)
    EXPECT_TRUE(QFileInfo(path).isAbsolute() && QFileInfo(path).isFile()) << path.toStdString();
  QSet<QString> seen;
  int taken = 0;
  for (int k = 1; k <= 3; ++k) {
    const QStringList share = Listed({"--list", "--shard", QStringLiteral("%1/3").arg(k)});
    taken += share.size();
    for (const QString &path : share)
      seen.insert(path);
  }
  EXPECT_EQ(taken, kAlbums);
  EXPECT_EQ(seen, QSet<QString>(all.begin(), all.end()));
  // -0 lists the same paths, each ended by a NUL.
  QByteArray nul;
  ASSERT_EQ(Cli({"--ini", ini_, "--dir", in_, "-0"}, &nul), 0);
  EXPECT_EQ(nul, all.join(QChar(u'\0')).toUtf8() + '\0');
  // A share of 1 is the whole shelf; anything but K/N is refused before anything is listed.
  EXPECT_EQ(Listed({"--list", "--shard", "1/1"}), all);
  for (const char *bad : {"0/3", "4/3", "3", "1/0", "a/b", "1/3/3", ""}) {
    QByteArray out;
    EXPECT_EQ(Cli({"--ini", ini_, "--dir", in_, "--list", "--shard", bad}, &out), 2) << bad;
    EXPECT_TRUE(out.isEmpty()) << bad;
  }
}

TEST_F(ShelfTest, ThreeRunsTogetherMakeEveryTrackOnceAsOneRunWould) {
  // One run alone, for the bytes.
  const QString alone = root_.filePath("alone");
  QDir().mkpath(alone);
  ASSERT_EQ(Cli(Args(alone, lame_)), 0);
  ASSERT_EQ(Calls(), 2 * kAlbums);
  QFile::remove(calls_);

  QProcess parallel;
  parallel.setProcessEnvironment(env_);
  parallel.setProcessChannelMode(QProcess::MergedChannels);
  parallel.start(QStringLiteral("parallel"),
                 QStringList{"--will-cite", "--halt", "never", "-j3", "-N0",
                             QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli")}
                     << Args(out_, lame_) << QStringList{":::", "1", "2", "3"});
  ASSERT_TRUE(parallel.waitForFinished(600000));
  EXPECT_EQ(parallel.exitCode(), 0) << parallel.readAll().toStdString();
  EXPECT_EQ(Calls(), 2 * kAlbums);
  const QMap<QString, QByteArray> together = Files(out_);
  EXPECT_EQ(together.keys(), Files(alone).keys());
  EXPECT_TRUE(together == Files(alone));
}

TEST_F(ShelfTest, ARunKilledMidAlbumLeavesItToTheOthers) {
  // The first run's encoder waits until it is told to go on, so the run holds its first album.
  const QString go = root_.filePath("go");
  const QString started = root_.filePath("started");
  const QString held = Wrapper("held-lame", "touch '" + started.toUtf8() + "'\nwhile [ ! -e '" +
                                                go.toUtf8() + "' ]; do sleep 0.05; done\n");
  QProcess first;
  first.setProcessEnvironment(env_);
  first.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Args(out_, held) << "--jobs"
                                                                               << "1");
  for (int i = 0; i < 1200 && !QFileInfo::exists(started); ++i)
    QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(started));
  // Two more runs go through the shelf meanwhile and pass the held album by. Their encoders wait
  // for the same go file, so that neither can end its pass (and its one look back at the albums it
  // passed by) before the first run is killed: a whole pass takes less time than the wait below.
  QProcess second, third;
  second.setProcessEnvironment(env_);
  third.setProcessEnvironment(env_);
  second.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Args(out_, held));
  third.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Args(out_, held));
  QThread::msleep(500);
  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(30000));
  // Its encoder, orphaned, ends too, and the other runs go on.
  ASSERT_TRUE(testsupport::WriteFileBytes(go, QByteArray()));
  ASSERT_TRUE(second.waitForFinished(300000));
  ASSERT_TRUE(third.waitForFinished(300000));
  const QByteArray log = second.readAllStandardOutput() + third.readAllStandardOutput();

  // Every track stands, nothing half-made is left, and a run after them finds nothing to do.
  const QMap<QString, QByteArray> files = Files(out_);
  int mp3 = 0;
  for (const QString &name : files.keys()) {
    mp3 += name.endsWith(QLatin1String(".mp3")) ? 1 : 0;
    EXPECT_FALSE(name.contains(QLatin1String(".part")) ||
                 name.contains(QLatin1String("quarrow-run")))
        << name.toStdString();
  }
  EXPECT_EQ(mp3, 2 * kAlbums) << log.toStdString();
  QFile::remove(calls_);
  ASSERT_EQ(Cli(Args(out_, lame_)), 0);
  EXPECT_EQ(Calls(), 0);
  EXPECT_TRUE(Files(out_) == files);
  EXPECT_TRUE(
      QDir(tmp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      << QDir(tmp_)
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
             .join(u' ')
             .toStdString();
}

} // namespace

namespace {

// The recipes of docs/SHELF.md that cannot run here are at least well formed: the Slurm script
// is valid shell and takes its share from the array task, the manifest is an Indexed Job.
TEST(ShelfRecipes, TheSlurmScriptAndTheJobManifestAreWellFormed) {
  const QString docs = QStringLiteral(QUARROW_SOURCE_DIR "/docs/shelf/");
  QProcess bash;
  bash.start(QStringLiteral("bash"), {"-n", docs + "quarrow-array.sbatch"});
  ASSERT_TRUE(bash.waitForFinished(30000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
  QProcess yaml;
  yaml.start(QStringLiteral("python3"),
             {"-c",
              "import sys, yaml\n"
              "job = yaml.safe_load(open(sys.argv[1]))\n"
              "body = lambda node, key: next(v for v in node.values() if isinstance(v, dict) and "
              "key in v)\n"
              "job_body = body(job, 'completionMode')\n"
              "assert job['kind'] == 'Job' and job_body['completionMode'] == 'Indexed'\n"
              "pod = body(job_body['template'], 'containers')\n"
              "args = pod['containers'][0]['args'][0]\n"
              "assert '--shard' in args and 'JOB_COMPLETION_INDEX' in args\n",
              docs + "quarrow-job.yaml"});
  ASSERT_TRUE(yaml.waitForFinished(30000));
  EXPECT_EQ(yaml.exitCode(), 0) << yaml.readAllStandardError().toStdString();
}

} // namespace
