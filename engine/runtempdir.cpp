// Run folders with an owner lock, and the sweep that removes those of dead owners.
#include "engine/runtempdir.h"

#include "messages/str.h"
#include "platform/openat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriteAll(int fd, const QByteArray &bytes) {
  const char *p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    left -= n;
  }
  return true;
}

// The owner file is made under another name, locked and filled, and only then given its own
// name: a sweep never sees an owner file whose lock is not yet taken.
int TakeOwnership(const QByteArray &dir) {
  const QByteArray fresh = dir + '/' + kRunOwnerFileNew;
  const int fd =
      ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  if (LockWhole(fd) &&
      WriteAll(fd, QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n') &&
      ::rename(fresh.constData(), (dir + '/' + kRunOwnerFile).constData()) == 0)
    return fd;
  ::close(fd);
  ::unlink(fresh.constData());
  return -1;
}

bool IsRunFolderName(const QString &name) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\.?%1[A-Za-z0-9]{6}$")
          .arg(QRegularExpression::escape(QLatin1String(kRunTempPrefix))));
  return pattern.match(name).hasMatch();
}

// The owner's process id as its file gives it; 0 when unreadable.
long long ReadOwnerPid(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  return n > 0 ? std::strtoll(buffer, nullptr, 10) : 0;
}

// Takes the owner lock of the run folder `name` inside the open directory; -1 when the folder
// is not one of this user's run folders, has no owner file or its owner lives.
int LockDeadOwner(int dirFd, const QByteArray &name) {
  struct stat folder {};
  if (::fstatat(dirFd, name.constData(), &folder, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid())
    return -1;
  const int runFd =
      OpenAt(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (runFd < 0)
    return -1;
  const int ownerFd = OpenAt(runFd, kRunOwnerFile, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  ::close(runFd);
  if (ownerFd < 0)
    return -1;
  struct stat owner {};
  if (::fstat(ownerFd, &owner) != 0 || !S_ISREG(owner.st_mode) || !LockWhole(ownerFd)) {
    ::close(ownerFd);
    return -1;
  }
  return ownerFd;
}

// The sibling folders of outputDir that carry its name with or without a number, the way
// numbered output folders are named; outputDir itself is not among them.
QStringList NumberedSiblings(const QString &outputDir) {
  const QFileInfo info(QDir::cleanPath(outputDir));
  const QString name = info.fileName();
  const QString format = str::_fmt_sd_NumberedName; // "%s(%d)"
  const qsizetype s = format.indexOf(QLatin1String("%s"));
  const qsizetype d = format.indexOf(QLatin1String("%d"));
  if (name.isEmpty() || s < 0 || d < s)
    return {};
  const QString head = QRegularExpression::escape(format.left(s));
  const QString middle = QRegularExpression::escape(format.mid(s + 2, d - s - 2));
  const QString tail = QRegularExpression::escape(format.mid(d + 2));
  const QRegularExpression numbered(QStringLiteral("^%1(.*)%2[0-9]+%3$").arg(head, middle, tail));
  const QRegularExpressionMatch own = numbered.match(name);
  const QString base = own.hasMatch() ? own.captured(1) : name;
  QStringList result;
  const QDir parent = info.dir();
  for (const QString &entry :
       parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    if (entry == name)
      continue;
    const QRegularExpressionMatch m = numbered.match(entry);
    if (entry == base || (m.hasMatch() && m.captured(1) == base))
      result.append(parent.filePath(entry));
  }
  return result;
}

bool ProcessLives(long long pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid))
    return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Removes the part file `name` inside the open directory when it is one of this user's regular
// files, its writer is not alive here and its lock can be taken; true when it was removed.
bool RemoveDeadPart(int dirFd, const QByteArray &name, long long pid) {
  if (ProcessLives(pid))
    return false;
  const int fd = OpenAt(dirFd, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat opened {};
  struct stat named {};
  bool removed = false;
  // Removed while the lock is held, and only while the name still leads to the locked file.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
      LockWhole(fd) && ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    removed = ::unlinkat(dirFd, name.constData(), 0) == 0;
  ::close(fd);
  return removed;
}

} // namespace

TRunTempDir::TRunTempDir(const QString &parent, const QString &prefix) {
  if (parent.isEmpty())
    return;
  QByteArray pattern = QFile::encodeName(QDir::cleanPath(parent) + u'/' + prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return;
  path_ = QFile::decodeName(pattern);
  lockFd_ = TakeOwnership(pattern);
}

TRunTempDir::~TRunTempDir() {
  if (!path_.isEmpty())
    QDir(path_).removeRecursively();
  if (lockFd_ >= 0)
    ::close(lockFd_);
}

std::unique_ptr<TRunTempDir> MakeRunTempDir(const QString &outputDir) {
  // An empty path: TMPDIR names nothing that exists (never the root instead).
  const QString temp = QDir::tempPath();
  std::unique_ptr<TRunTempDir> dir;
  if (!temp.isEmpty()) {
    dir = std::make_unique<TRunTempDir>(temp, QLatin1String(kRunTempPrefix));
  }
  if ((!dir || !dir->isValid()) && !outputDir.isEmpty())
    dir = std::make_unique<TRunTempDir>(outputDir, QLatin1String(kRunTempHiddenPrefix));
  return dir && dir->isValid() ? std::move(dir) : nullptr;
}

std::vector<TSweptTempDir> SweepRunTempDirsIn(const QString &dir) {
  std::vector<TSweptTempDir> swept;
  DIR *listing = ::opendir(QFile::encodeName(dir).constData());
  if (listing == nullptr)
    return swept;
  std::vector<QByteArray> names;
  while (const dirent *entry = ::readdir(listing)) {
    if (IsRunFolderName(QFile::decodeName(entry->d_name)))
      names.emplace_back(entry->d_name);
  }
  const int dirFd = ::dirfd(listing);
  for (const QByteArray &name : names) {
    const int ownerFd = LockDeadOwner(dirFd, name);
    if (ownerFd < 0)
      continue;
    const QString path = QDir(dir).filePath(QFile::decodeName(name));
    const long long pid = ReadOwnerPid(ownerFd);
    // Removed while the lock is held, so that two sweeps never work on one folder.
    if (QDir(path).removeRecursively())
      swept.push_back({path, pid});
    ::close(ownerFd);
  }
  ::closedir(listing);
  return swept;
}

std::vector<TSweptTempDir> SweepRunTempDirs(const QString &outputDir) {
  QStringList dirs;
  if (!QDir::tempPath().isEmpty())
    dirs.append(QDir::tempPath());
  if (!outputDir.isEmpty()) {
    dirs.append(outputDir);
    dirs.append(NumberedSiblings(outputDir));
  }
  std::vector<TSweptTempDir> swept;
  for (const QString &dir : dirs) {
    for (TSweptTempDir &gone : SweepRunTempDirsIn(dir))
      swept.push_back(std::move(gone));
  }
  return swept;
}

std::vector<TSweptTempDir> SweepPartFilesIn(const QString &dir) {
  std::vector<TSweptTempDir> swept;
  DIR *listing = ::opendir(QFile::encodeName(dir).constData());
  if (listing == nullptr)
    return swept;
  std::vector<std::pair<QByteArray, long long>> parts;
  while (const dirent *entry = ::readdir(listing)) {
    if (const std::optional<long long> pid = PartFileOwner(QFile::decodeName(entry->d_name)))
      parts.emplace_back(entry->d_name, *pid);
  }
  const int dirFd = ::dirfd(listing);
  for (const auto &[name, pid] : parts) {
    if (RemoveDeadPart(dirFd, name, pid))
      swept.push_back({QDir(dir).filePath(QFile::decodeName(name)), pid});
  }
  ::closedir(listing);
  return swept;
}

std::vector<TSweptTempDir> SweepPartFiles(const QString &outputDir) {
  std::vector<TSweptTempDir> swept;
  if (outputDir.isEmpty())
    return swept;
  QStringList dirs{outputDir};
  dirs.append(NumberedSiblings(outputDir));
  for (const QString &dir : dirs) {
    for (TSweptTempDir &gone : SweepPartFilesIn(dir))
      swept.push_back(std::move(gone));
  }
  return swept;
}
