// The output folder's update lock; see updatelock.h.
#include "engine/updatelock.h"

#include "platform/openat.h"
#include "platform/reservednames.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a lock file removed by its holder between the open and the lock is opened again.
constexpr int kLockAttempts = 20;

class TFolderLock {
public:
  TFolderLock(int dirFd, int fd) : dirFd_(dirFd), fd_(fd) {}
  ~TFolderLock() {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) == 0 &&
        ::fstatat(dirFd_, kUpdateLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
      ::unlinkat(dirFd_, kUpdateLockFile, 0);
    ::close(fd_);
    ::close(dirFd_);
  }
  TFolderLock(const TFolderLock &) = delete;
  TFolderLock &operator=(const TFolderLock &) = delete;

private:
  int dirFd_;
  int fd_;
};

} // namespace

TUpdateLocks::TTake TUpdateLocks::Take(const QString &outputDir) {
  TTake take;
  const std::optional<TFileId> id = FileIdOf(outputDir);
  if (!id) {
    return take;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::shared_ptr<void> shared = held_[*id].lock()) {
    take.Hold = std::move(shared);
    return take;
  }
  const int dirFd =
      ::open(QFile::encodeName(outputDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    return take;
  }
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const int fd = OpenAt(dirFd, kUpdateLockFile,
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      break;
    }
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &request) != 0) {
      take.Busy = errno == EAGAIN || errno == EACCES;
      ::close(fd);
      break;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::fstatat(dirFd, kUpdateLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      take.Hold = std::make_shared<TFolderLock>(dirFd, fd);
      held_[*id] = take.Hold;
      return take;
    }
    // Its holder removed the file meanwhile: the lock belongs on the one under the name now.
    ::close(fd);
  }
  ::close(dirFd);
  return take;
}

bool UpdateFolderClaimed(const QString &outputDir) {
  const int dirFd =
      ::open(QFile::encodeName(outputDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    return false;
  }
  const int fd = OpenAt(dirFd, kUpdateLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  ::close(dirFd);
  if (fd < 0) {
    return false;
  }
  // Asks whether a lock as the holder takes it would be refused, without taking it.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}
