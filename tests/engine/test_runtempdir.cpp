// Run folders and the sweep: a live owner's folder (in this process or another) is never
// removed, a dead owner's is (however it died), and nothing that is not a run folder of this
// user is touched: folders without an owner file, links, files, other names. The same for the
// part files of tracks being written beside their final names.
#include "engine/runtempdir.h"

#include "id3/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString &dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

// A run folder made in a child process, which then dies by SIGKILL with a file left inside.
// Returns the folder's path and the child's pid.
std::pair<QString, pid_t> LeftByKilledRun(const QString &parent, const char *prefix) {
  int channel[2];
  if (pipe(channel) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    auto *dir = new TRunTempDir(parent, QLatin1String(prefix));
    const QByteArray path = QFile::encodeName(dir->path());
    WriteFile(dir->path() + "/1234", "partial mp3");
    if (write(channel[1], path.constData(), static_cast<size_t>(path.size())) != path.size())
      _exit(2);
    raise(SIGKILL);
    _exit(3);
  }
  close(channel[1]);
  QByteArray path;
  char buffer[512];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
    path.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return {QFile::decodeName(path), child};
}

// The pid of a process that has ended.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A track's part file written by TOutputFile in a child process that then dies by SIGKILL
// before the rename. Returns the part file's path and the child's pid.
std::pair<QString, pid_t> PartLeftByKilledWriter(const QString &dir) {
  int channel[2];
  if (pipe(channel) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    auto *out = new TOutputFile(dir + "/01 Track.mp3");
    if (!out->Open() || out->Device().write("half an mp3") != 11)
      _exit(2);
    const QByteArray parts = QFile::encodeName(
        QDir(dir).entryList({".quarrow-*"}, QDir::Files | QDir::Hidden).join(u'/'));
    if (write(channel[1], parts.constData(), static_cast<size_t>(parts.size())) != parts.size())
      _exit(2);
    raise(SIGKILL);
    _exit(3);
  }
  close(channel[1]);
  QByteArray name;
  char buffer[512];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
    name.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return {dir + u'/' + QFile::decodeName(name), child};
}

class RunTempDir : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }
  QString Dir(const QString &name) {
    const QString path = root_.filePath(name);
    QDir().mkpath(path);
    return path;
  }
  QTemporaryDir root_;
};

} // namespace

TEST_F(RunTempDir, AFolderOfItsOwnLockedWhileItLivesAndGoneAfter) {
  const QString parent = Dir("tmp");
  QString path;
  {
    TRunTempDir dir(parent, QLatin1String(kRunTempPrefix));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(dir.Locked());
    path = dir.path();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("quarrow-"));
    EXPECT_EQ(QFileInfo(path).fileName().size(), 14);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QFile owner(path + "/owner");
    ASSERT_TRUE(owner.open(QIODevice::ReadOnly));
    EXPECT_EQ(owner.readAll(), QByteArray::number(getpid()) + '\n');
    EXPECT_EQ(Entries(path), QStringList{"owner"});
    WriteFile(path + "/99", "being encoded");
    // A sweep in the same process (another run of the window) leaves it alone.
    EXPECT_TRUE(SweepRunTempDirsIn(parent).empty());
    EXPECT_TRUE(QFileInfo::exists(path + "/99"));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(Entries(parent).isEmpty());
  EXPECT_FALSE(TRunTempDir(root_.filePath("missing/deeper"), "quarrow-").isValid());
}

TEST_F(RunTempDir, ADeadOwnersFolderIsRemovedWithItsPid) {
  const QString parent = Dir("tmp");
  for (const char *prefix : {kRunTempPrefix, kRunTempHiddenPrefix}) {
    const auto [path, pid] = LeftByKilledRun(parent, prefix);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(path + "/1234")) << "the killed run left its folder";
    const std::vector<TSweptTempDir> swept = SweepRunTempDirsIn(parent);
    ASSERT_EQ(swept.size(), 1u) << prefix;
    EXPECT_EQ(swept[0].Path, path);
    EXPECT_EQ(swept[0].OwnerPid, pid);
    EXPECT_TRUE(Entries(parent).isEmpty()) << prefix;
    EXPECT_TRUE(SweepRunTempDirsIn(parent).empty());
  }
}

// Another process's live run: its folder stays, whatever the sweep in this one.
TEST_F(RunTempDir, ALiveOwnerInAnotherProcessKeepsItsFolder) {
  const QString parent = Dir("tmp");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    {
      TRunTempDir dir(parent, QLatin1String(kRunTempPrefix));
      WriteFile(dir.path() + "/1", "live");
      char c = dir.Locked() ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1)
        _exit(2);
      (void)read(done[0], &c, 1); // until the parent has swept
    }
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  const QStringList before = Entries(parent);
  ASSERT_EQ(before.size(), 1);
  EXPECT_TRUE(SweepRunTempDirsIn(parent).empty());
  EXPECT_EQ(Entries(parent), before);
  EXPECT_TRUE(QFileInfo::exists(parent + u'/' + before[0] + "/1"));
  close(done[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Entries(parent).isEmpty()) << "the owner removed its own folder";
  close(ready[0]);
}

// What the sweep never touches, even where a dead owner's lock could be taken.
TEST_F(RunTempDir, OnlyRunFoldersOfThisUserAreSwept) {
  const QString parent = Dir("tmp");
  const QString elsewhere = Dir("elsewhere");
  // A dead owner's folder elsewhere, reached through a link with a run folder's name.
  const auto [dead, pid] = LeftByKilledRun(elsewhere, kRunTempPrefix);
  ASSERT_FALSE(dead.isEmpty());
  ASSERT_TRUE(QFile::link(dead, parent + "/quarrow-Link01"));
  // A folder with no owner file (an older version's, or one whose owner is still making it).
  Dir("tmp/quarrow-NoOwnr");
  WriteFile(parent + "/quarrow-NoOwnr/1", "x");
  // An owner file that is a link, in a folder named as a run folder.
  Dir("tmp/quarrow-LnkOwn");
  ASSERT_TRUE(QFile::link(dead + "/owner", parent + "/quarrow-LnkOwn/owner"));
  // Names of other shapes, and a file.
  const auto [shortName, p1] = LeftByKilledRun(Dir("other"), kRunTempPrefix);
  ASSERT_TRUE(QDir().rename(shortName, parent + "/quarrow-abc"));
  const auto [longName, p2] = LeftByKilledRun(Dir("other"), kRunTempPrefix);
  ASSERT_TRUE(QDir().rename(longName, parent + "/quarrow-abcdefg"));
  const auto [otherName, p3] = LeftByKilledRun(Dir("other"), kRunTempPrefix);
  ASSERT_TRUE(QDir().rename(otherName, parent + "/lame-abcdef"));
  WriteFile(parent + "/.quarrow-a1b2c3", "a file");
  const QStringList before = Entries(parent);

  EXPECT_TRUE(SweepRunTempDirsIn(parent).empty());
  EXPECT_EQ(Entries(parent), before);
  EXPECT_TRUE(QFileInfo::exists(dead + "/1234")) << "a link is never followed";
}

// Before a run into an output folder: the temporary folder, the output folder and the folders
// of the same name with other numbers are swept; other albums' folders are not looked into.
TEST_F(RunTempDir, TheSweepBeforeARunCoversTheTemporaryFolderAndTheAlbumsFolders) {
  const QString tmp = Dir("tmp");
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp));
  const QString output = Dir("out/Album(2)");
  QStringList expected;
  expected << LeftByKilledRun(tmp, kRunTempPrefix).first;
  for (const char *album : {"out/Album(2)", "out/Album", "out/Album(1)", "out/Album(12)"})
    expected << LeftByKilledRun(Dir(album), kRunTempHiddenPrefix).first;
  QStringList kept;
  for (const char *album : {"out/Other", "out/Album 2", "out/Album(x)", "out/XAlbum(1)"})
    kept << LeftByKilledRun(Dir(album), kRunTempHiddenPrefix).first;

  QStringList swept;
  for (const TSweptTempDir &gone : SweepRunTempDirs(output))
    swept << gone.Path;
  qputenv("TMPDIR", savedTmp);
  swept.sort();
  expected.sort();
  EXPECT_EQ(swept, expected);
  for (const QString &path : expected)
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  for (const QString &path : kept)
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// The working folder of a run: in the temporary folder, else hidden in the output folder.
TEST_F(RunTempDir, MadeInTheTemporaryFolderElseInTheOutputFolder) {
  const QString output = Dir("out/Album");
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(Dir("tmp")));
  std::unique_ptr<TRunTempDir> dir = MakeRunTempDir(output);
  ASSERT_TRUE(dir);
  EXPECT_EQ(QFileInfo(dir->path()).absolutePath(), root_.filePath("tmp"));
  // A temporary folder that cannot be made (its parent is a file).
  WriteFile(root_.filePath("file"), "x");
  qputenv("TMPDIR", QFile::encodeName(root_.filePath("file/tmp")));
  std::unique_ptr<TRunTempDir> hidden = MakeRunTempDir(output);
  const bool neither = MakeRunTempDir(root_.filePath("out/missing")) == nullptr;
  qputenv("TMPDIR", savedTmp);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(QFileInfo(hidden->path()).absolutePath(), output);
  EXPECT_TRUE(QFileInfo(hidden->path()).fileName().startsWith(".quarrow-"));
  EXPECT_TRUE(hidden->Locked());
  EXPECT_TRUE(neither);
}

TEST_F(RunTempDir, APartFileOfAKilledWriterIsRemovedWithItsPid) {
  const QString dir = Dir("out/Album");
  const auto [path, pid] = PartLeftByKilledWriter(dir);
  ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  EXPECT_EQ(PartFileOwner(QFileInfo(path).fileName()), pid) << "the name carries the writer";
  const std::vector<TSweptTempDir> swept = SweepPartFilesIn(dir);
  ASSERT_EQ(swept.size(), 1u);
  EXPECT_EQ(swept[0].Path, path);
  EXPECT_EQ(swept[0].OwnerPid, pid);
  EXPECT_TRUE(Entries(dir).isEmpty());
  EXPECT_TRUE(SweepPartFilesIn(dir).empty());
}

// A writer that lives, here or (its lock held) where its pid means nothing, keeps its part file;
// nothing but part files of this user is ever removed.
TEST_F(RunTempDir, PartFilesOfLiveWritersAndOtherNamesStay) {
  const QString dir = Dir("out/Album");
  // This process writing a track.
  TOutputFile writing(dir + "/02 Track.mp3");
  ASSERT_TRUE(writing.Open());
  // This process's pid without a lock (a file system without locks).
  WriteFile(dir + u'/' + PartFileName(getpid(), "unlocked"), "x");
  // A dead pid, but the lock held by a live process (a writer on another machine).
  const QString remote = dir + u'/' + PartFileName(DeadPid(), "remote");
  WriteFile(remote, "x");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(done[1]);
    const int fd = open(QFile::encodeName(remote).constData(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    char c = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1)
      _exit(2);
    (void)read(done[0], &c, 1);
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // Other names with a dead pid, a link with a part file's name, a folder.
  const pid_t dead = DeadPid();
  for (const QString &name :
       {QStringLiteral(".quarrow-%1.part").arg(dead), QStringLiteral(".quarrow-%1-x.mp3").arg(dead),
        QStringLiteral("quarrow-%1-x.part").arg(dead),
        QStringLiteral(".quarrow-%1-X.part").arg(dead)})
    WriteFile(dir + u'/' + name, "x");
  WriteFile(root_.filePath("target"), "x");
  ASSERT_TRUE(QFile::link(root_.filePath("target"), dir + u'/' + PartFileName(dead, "link")));
  Dir("out/Album/" + PartFileName(dead, "folder"));
  const QStringList before = Entries(dir);
  ASSERT_EQ(before.size(), 9);

  EXPECT_TRUE(SweepPartFilesIn(dir).empty());
  EXPECT_EQ(Entries(dir), before);
  EXPECT_TRUE(QFileInfo::exists(root_.filePath("target")));
  close(done[1]);
  int status = 0;
  waitpid(holder, &status, 0);
  close(ready[0]);
  // Its holder gone, the remote writer's file is a dead writer's.
  const std::vector<TSweptTempDir> swept = SweepPartFilesIn(dir);
  ASSERT_EQ(swept.size(), 1u);
  EXPECT_EQ(swept[0].Path, remote);
}

// Before a run: the output folder and its numbered siblings, as for run folders.
TEST_F(RunTempDir, PartFilesAreSweptInTheAlbumsFolders) {
  QStringList expected;
  for (const char *album : {"out/Album(2)", "out/Album", "out/Album(1)"})
    expected << PartLeftByKilledWriter(Dir(album)).first;
  const QString other = PartLeftByKilledWriter(Dir("out/Other")).first;
  QStringList swept;
  for (const TSweptTempDir &gone : SweepPartFiles(root_.filePath("out/Album(2)")))
    swept << gone.Path;
  swept.sort();
  expected.sort();
  EXPECT_EQ(swept, expected);
  EXPECT_TRUE(QFileInfo::exists(other));
}
