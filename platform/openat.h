// OpenAt: openat(2), a name opened relative to an open directory. Under the thread sanitizer,
// whose runtime (gcc's) does not intercept openat, a descriptor made that way is unknown to it,
// and its next use looks like a race with whichever thread last used the same number; there the
// same file is opened with open(2), which it does intercept, through the directory's entry in
// /proc/self/fd. Without the sanitizer it is openat itself.
#pragma once

#include "platform/handover.h"

#include <QByteArray>
#include <fcntl.h>
#include <sys/types.h>

inline int OpenAt(int dirFd, const char *name, int flags, mode_t mode = 0) {
#ifdef QUARROW_THREAD_SANITIZER
  const QByteArray path = "/proc/self/fd/" + QByteArray::number(dirFd) + '/' + name;
  return ::open(path.constData(), flags, mode);
#else
  return ::openat(dirFd, name, flags, mode);
#endif
}
