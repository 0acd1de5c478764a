// Complete files under final names: a part file beside the final name, fsync, rename(2).
#include "id3/outputfile.h"

#include "platform/reservednames.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

TFileStamp StampOf(const struct stat &st) {
  TFileStamp stamp;
  stamp.Device = static_cast<std::uint64_t>(st.st_dev);
  stamp.Node = static_cast<std::uint64_t>(st.st_ino);
  stamp.Size = static_cast<qint64>(st.st_size);
  stamp.ModifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// The writer's lock on its part file; where the file system has no locks the file goes
// unlocked, and no sweep ever takes it for a dead writer's.
void LockPart(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool SyncFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

} // namespace

std::optional<TFileStamp> FileStampOf(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return std::nullopt;
  return StampOf(st);
}

std::optional<TFileStamp> FileStampOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return std::nullopt;
  return StampOf(st);
}

TReplaceRule TReplaceRule::OnlyFile(const TFileStamp &examined) {
  TReplaceRule rule(true);
  rule.examined_ = examined;
  return rule;
}

TOutputFile::TOutputFile(const QString &finalPath, const TReplaceRule &rule)
    : finalPath_(finalPath), rule_(rule) {}

TOutputFile::~TOutputFile() {
  file_.close();
  if (!committed_ && !tempPath_.isEmpty())
    ::unlink(QFile::encodeName(tempPath_).constData());
}

bool TOutputFile::Open() {
  const QString dir = QFileInfo(finalPath_).absolutePath();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short name of its own, whatever the length of the final one.
    const QString candidate =
        dir + u'/' +
        PartFileName(::getpid(), QString::number(QRandomGenerator::global()->generate64(), 36));
    const QByteArray name = QFile::encodeName(candidate);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    LockPart(fd);
    tempPath_ = candidate;
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return false;
    }
    return true;
  }
  return false;
}

namespace {

// Gives from the name to in place of exactly the examined entry (errno EEXIST when something
// else stands there). Where the file system can, the two names are exchanged in one step and
// what came out from under to is checked: the very entry that stood there at that moment; if it
// is not the examined one, the exchange is undone. Elsewhere the check comes just before the
// rename.
bool ReplaceExamined(const QString &from, const QString &to, const TFileStamp &examined) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  struct stat standing {};
  if (::lstat(target.constData(), &standing) == 0 && S_ISDIR(standing.st_mode)) {
    // A file never replaces a folder (rename(2) would refuse it too).
    errno = EISDIR;
    return false;
  }
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) ==
      0) {
    if (FileStampOf(from) == examined && ::unlink(source.constData()) == 0)
      return true;
    ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
    errno = EEXIST;
    return false;
  }
  if (errno == ENOENT && FileStampOf(from).has_value()) {
    // The examined file is gone: nothing is replaced.
    return RenameNoReplace(from, to);
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  const std::optional<TFileStamp> now = FileStampOf(to);
  if (!now)
    return RenameNoReplace(from, to);
  if (*now != examined) {
    errno = EEXIST;
    return false;
  }
  return ::rename(source.constData(), target.constData()) == 0;
}

// Gives from the name to as rule allows (errno EEXIST when what stands there may not be
// replaced).
bool MoveToName(const QString &from, const QString &to, const TReplaceRule &rule) {
  if (!rule.MayReplace())
    return RenameNoReplace(from, to);
  if (rule.Examined())
    return ReplaceExamined(from, to, *rule.Examined());
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool Refused(const TReplaceRule &rule) {
  return errno == EEXIST && (!rule.MayReplace() || rule.Examined());
}

} // namespace

bool TOutputFile::Commit() {
  if (!file_.isOpen() || !file_.flush())
    return false;
  // The part file stays open, and so locked, until it has its final name.
  if (::fsync(file_.handle()) != 0 || file_.error() != QFileDevice::NoError) {
    file_.close();
    return false;
  }
  const bool moved = MoveToName(tempPath_, finalPath_, rule_);
  const bool refused = !moved && Refused(rule_);
  file_.close();
  if (!moved) {
    nameTaken_ = refused;
    return false;
  }
  committed_ = true;
  return true;
}

bool RenameNoReplace(const QString &from, const QString &to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0)
    return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  // A file system without the flag: a link fails the same way when the name is taken.
  if (::link(source.constData(), target.constData()) != 0)
    return false;
  ::unlink(source.constData());
  return true;
}

namespace {

bool CopyPlace(const QString &source, const QString &finalPath, const TReplaceRule &rule,
               bool &taken) {
  QFile in(source);
  TOutputFile out(finalPath, rule);
  if (!in.open(QIODevice::ReadOnly) || !out.Open())
    return false;
  std::array<char, kCopyChunk> buffer;
  for (;;) {
    const qint64 n = in.read(buffer.data(), kCopyChunk);
    if (n < 0)
      return false;
    if (n == 0)
      break;
    if (out.Device().write(buffer.data(), n) != n)
      return false;
  }
  if (out.Commit())
    return true;
  taken = out.NameTaken();
  return false;
}

} // namespace

bool PlaceFile(const QString &source, const QString &finalPath, const TReplaceRule &rule,
               bool *nameTaken) {
  bool taken = false;
  const bool placed = [&] {
    if (QFileInfo(finalPath).isDir()) {
      taken = !rule.MayReplace() || rule.Examined().has_value();
      return false;
    }
    if (!SyncFile(source))
      return false;
    if (MoveToName(source, finalPath, rule))
      return true;
    if (Refused(rule)) {
      taken = true;
      return false;
    }
    if (errno != EXDEV)
      return false;
    return CopyPlace(source, finalPath, rule, taken);
  }();
  if (nameTaken != nullptr)
    *nameTaken = taken;
  return placed;
}
