// Complete files under final names: a temporary file beside the final name, fsync, rename(2).
#include "id3/outputfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

bool SyncFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

} // namespace

TOutputFile::TOutputFile(const QString &finalPath, bool replace)
    : finalPath_(finalPath), replace_(replace) {}

TOutputFile::~TOutputFile() {
  file_.close();
  if (!committed_ && !tempPath_.isEmpty())
    ::unlink(QFile::encodeName(tempPath_).constData());
}

bool TOutputFile::Open() {
  const QString dir = QFileInfo(finalPath_).absolutePath();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short name of its own, whatever the length of the final one.
    const QString candidate = dir + QStringLiteral("/.quarrow-") +
                              QString::number(QRandomGenerator::global()->generate64(), 36) +
                              QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(candidate);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return false;
    }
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

// Gives from the name to: over a file of that name with replace, else only while it is free
// (errno EEXIST when it is not).
bool MoveToName(const QString &from, const QString &to, bool replace) {
  if (!replace)
    return RenameNoReplace(from, to);
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool TOutputFile::Commit() {
  if (!file_.isOpen() || !file_.flush())
    return false;
  const bool synced = ::fsync(file_.handle()) == 0;
  file_.close();
  if (!synced || file_.error() != QFileDevice::NoError)
    return false;
  if (!MoveToName(tempPath_, finalPath_, replace_)) {
    nameTaken_ = !replace_ && errno == EEXIST;
    return false;
  }
  committed_ = true;
  return true;
}

bool RenameNoReplace(const QString &from, const QString &to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                  RENAME_NOREPLACE) == 0)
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

bool CopyPlace(const QString &source, const QString &finalPath, bool replace, bool &taken) {
  QFile in(source);
  TOutputFile out(finalPath, replace);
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

bool PlaceFile(const QString &source, const QString &finalPath, bool replace, bool *nameTaken) {
  bool taken = false;
  const bool placed = [&] {
    if (QFileInfo(finalPath).isDir()) {
      taken = !replace;
      return false;
    }
    if (!SyncFile(source))
      return false;
    if (MoveToName(source, finalPath, replace))
      return true;
    if (errno == EEXIST && !replace) {
      taken = true;
      return false;
    }
    if (errno != EXDEV)
      return false;
    return CopyPlace(source, finalPath, replace, taken);
  }();
  if (nameTaken != nullptr)
    *nameTaken = taken;
  return placed;
}

