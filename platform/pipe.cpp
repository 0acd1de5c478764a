// Pipes on pipe2(O_CLOEXEC): a child started with posix_spawn gets only the ends its file
// actions duplicate onto its standard descriptors.
#include "platform/pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool CreatePipe(TPipeEnds &ends) {
  int fds[2];
  // With O_CLOEXEC set at creation, no exec from another thread can catch an end before the flag
  // is set.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  ends.Read = fds[0];
  ends.Write = fds[1];
  return true;
}

bool SetPipeBufferSize(int fd, int bytes) {
  // The kernel may round the size up, so success means a capacity of at least bytes; zero or
  // negative requests are refused without a call.
  return bytes > 0 && fcntl(fd, F_SETPIPE_SZ, bytes) >= bytes;
}

int PipeBufferSize(int fd) {
  const int bytes = fcntl(fd, F_GETPIPE_SZ);
  // A failed fcntl returns -1, reported as 0.
  return bytes > 0 ? bytes : 0;
}

void CloseHandle(int &fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

std::int64_t ReadPipe(int fd, void *buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    // A signal arriving before any byte is retried; other errors and the end of the pipe return as
    // they are.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    return n;
  }
}

std::int64_t WritePipe(int fd, const void *buffer, std::size_t size) {
  const char *p = static_cast<const char *>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Any other error, such as EPIPE, stops here with the count written so far.
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}
