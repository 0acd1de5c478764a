// Opening and reading regular files without blocking on devices or FIFOs; see regularfile.h.
#include "platform/regularfile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TRegularFile::TRegularFile(const QString &path) {
  // O_NONBLOCK makes open return at once for a FIFO without a writer; O_NOCTTY keeps a terminal
  // device from becoming ours. Both are harmless for a regular file.
  const QByteArray name = QFile::encodeName(path);
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG)
                 ? TRegularFileError::Missing
             : (errno == ENXIO || errno == ENODEV || errno == EISDIR)
                 ? TRegularFileError::NotRegular
                 : TRegularFileError::Unreadable;
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    error_ = TRegularFileError::Unreadable;
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    error_ = TRegularFileError::NotRegular;
    return;
  }
  // Reads of a regular file never block; clearing the flag keeps libraries that are handed the
  // descriptor from ever seeing EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) {
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(info.st_size);
  error_ = TRegularFileError::None;
}

TRegularFile::~TRegularFile() {
  Close();
}

TRegularFile::TRegularFile(TRegularFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), error_(other.error_) {}

TRegularFile &TRegularFile::operator=(TRegularFile &&other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    error_ = other.error_;
  }
  return *this;
}

void TRegularFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

QString TRegularFile::DescriptorPath() const {
  return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

TRegularFileError TRegularFile::ReadAll(std::int64_t maxBytes, QByteArray &bytes) {
  bytes.clear();
  if (fd_ < 0) {
    return error_ == TRegularFileError::None ? TRegularFileError::Unreadable : error_;
  }
  // One byte past the limit tells a file of exactly maxBytes from a longer one.
  const std::int64_t budget = maxBytes + 1;
  QByteArray buffer;
  std::int64_t total = 0;
  char chunk[65536];
  while (total < budget) {
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, budget - total));
    const ssize_t got = ::read(fd_, chunk, want);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return TRegularFileError::Unreadable;
    }
    if (got == 0) {
      break;
    }
    buffer.append(chunk, static_cast<qsizetype>(got));
    total += got;
  }
  if (total > maxBytes) {
    return TRegularFileError::TooLarge;
  }
  bytes = std::move(buffer);
  return TRegularFileError::None;
}

TRegularFileError ReadRegularFile(const QString &path, std::int64_t maxBytes, QByteArray &bytes) {
  bytes.clear();
  TRegularFile file(path);
  if (!file.IsOpen()) {
    return file.Error();
  }
  if (file.Size() > maxBytes) {
    return TRegularFileError::TooLarge;
  }
  return file.ReadAll(maxBytes, bytes);
}

bool IsRegularFile(const QString &path) {
  return TRegularFile(path).IsOpen();
}
