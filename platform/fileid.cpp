// File identity by stat(2).
#include "platform/fileid.h"

#include <QFile>
#include <sys/stat.h>

std::optional<TFileId> FileIdOf(const QString &path) {
  struct stat info {};
  // stat, not lstat, so a symbolic link gives its target's identity; any failure, a missing path
  // included, gives none.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return std::nullopt;
  return TFileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
