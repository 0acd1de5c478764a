// The encoder's pipes and end, all watched by one poll loop; see encoderprocess.h.
#include "engine/encoderprocess.h"

#include "engine/canceltoken.h"
#include "messages/error.h"
#include "messages/str.h"
#include "platform/pipe.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The encoder's input pipe is made this large where the system allows it.
constexpr int kInputPipeBytes = 1 << 20;

// The encoder drains its input 4 KiB at a time. A writer that waits for the pipe to become
// writable is woken by nearly every one of those reads (a pipe is writable again as soon as one
// page is free), and the encoder pays for each wake-up: an album then costs about a tenth more
// processor time than lame reading a file. With a large pipe the writer instead looks again
// every kTopUpMs and writes once a quarter of the pipe is free; the fastest encoder settings
// drain less than that quarter in the time, so the encoder never waits for input. An encoder
// that took nothing since the last look is waited for without a timer until it reads again.
constexpr int kTopUpPipeBytes = 512 << 10;
constexpr int kTopUpMs = 2;

// The longest stall time taken, so that it fits a poll time-out in milliseconds.
constexpr int kMaxStallSeconds = 2000000;

// Without a pidfd the child's end is asked for this often.
constexpr int kReapPollMs = 50;

// What is kept of the encoder's standard error; the rest is read and dropped.
constexpr qsizetype kStdErrKeptBytes = 4 << 20;

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) {
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
}

} // namespace

TEncoderProcess::TEncoderProcess(const TCancelToken &cancel, int stallSeconds)
    : cancel_(cancel), stallMs_(std::clamp(stallSeconds, 0, kMaxStallSeconds) * 1000) {}

TEncoderProcess::~TEncoderProcess() {
  CloseInput();
  CloseHandle(inputProbe_);
  CloseHandle(output_);
  CloseHandle(error_);
  // A child still running is killed before it is waited for: nothing here waits for an encoder
  // that waits for input.
  CloseProcess(process_);
}

bool TEncoderProcess::Start(const QString &commandLine) {
  // An encoder that ends early makes writing into its input an error, never the program's end.
  IgnoreSigPipe();
  const QString *failures[3] = {&str::_err_CreateStdInPipe, &str::_err_CreateStdOutPipe,
                                &str::_err_CreateStdErrPipe};
  TPipeEnds ends[3];
  for (int pipe = 0; pipe < 3; ++pipe) {
    if (!CreatePipe(ends[pipe])) {
      for (TPipeEnds &made : ends) {
        CloseHandle(made.Read);
        CloseHandle(made.Write);
      }
      throw TError(*failures[pipe]);
    }
  }
  SetPipeBufferSize(ends[0].Write, kInputPipeBytes);
  inputPipeBytes_ = PipeBufferSize(ends[0].Write);
  const bool started = SpawnProcess(SplitCommandLine(commandLine), ends[0].Read, ends[1].Write,
                                    ends[2].Write, process_);
  // The child has its own copies now. Ours of its output ends would keep those pipes open after
  // it ends; the input's read end stays, to see what the encoder left unread.
  CloseHandle(ends[1].Write);
  CloseHandle(ends[2].Write);
  inputProbe_ = ends[0].Read;
  input_ = ends[0].Write;
  output_ = ends[1].Read;
  error_ = ends[2].Read;
  if (!started) {
    CloseInput();
    CloseHandle(inputProbe_);
    CloseHandle(output_);
    CloseHandle(error_);
    return false;
  }
  SetNonBlocking(input_);
  SetNonBlocking(output_);
  SetNonBlocking(error_);
  sinceActivity_.start();
  return true;
}

void TEncoderProcess::NoteActivity() {
  sinceActivity_.start();
}

int TEncoderProcess::StallLeftMs() {
  if (stallMs_ <= 0) {
    return -1;
  }
  const qint64 left = stallMs_ - sinceActivity_.elapsed();
  if (left <= 0) {
    stalled_ = true;
    return 0;
  }
  return static_cast<int>(left);
}

void TEncoderProcess::CloseInput() {
  CloseHandle(input_);
}

void TEncoderProcess::DrainOutput(int &fd, bool keep) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      NoteActivity();
      if (keep && stdErr_.size() < kStdErrKeptBytes) {
        stdErr_.append(buffer, static_cast<qsizetype>(n));
      }
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      return;
    }
    CloseHandle(fd); // the end of the pipe, or an error that no read will mend
    return;
  }
}

void TEncoderProcess::Reap() {
  if (!reaped_ && TryReapProcess(process_, end_)) {
    reaped_ = true;
    // The break and the encoder's end can wake the same poll; the break is what was asked first
    // whenever it is already there when the end is seen.
    brokenBeforeEnd_ = cancel_.IsBroken();
  }
}

short TEncoderProcess::Poll(bool wantInput, int timeoutMs) {
  pollfd fds[6];
  int count = 0;
  int inputAt = -1;
  int pidAt = -1;
  if (wantInput && input_ >= 0) {
    inputAt = count;
    fds[count++] = {input_, POLLOUT, 0};
  }
  if (output_ >= 0) {
    fds[count++] = {output_, POLLIN, 0};
  }
  if (error_ >= 0) {
    fds[count++] = {error_, POLLIN, 0};
  }
  if (!reaped_ && process_.PidFd >= 0) {
    pidAt = count;
    fds[count++] = {process_.PidFd, POLLIN, 0};
  }
  // Each signal wakes the loop once; after that the caller knows it.
  if (!cancel_.IsBroken()) {
    fds[count++] = {cancel_.Broken.Handle(), POLLIN, 0};
  }
  if (!cancel_.IsAborted()) {
    fds[count++] = {cancel_.Aborted.Handle(), POLLIN, 0};
  }
  if (!reaped_ && process_.PidFd < 0 && (timeoutMs < 0 || timeoutMs > kReapPollMs)) {
    timeoutMs = kReapPollMs;
  }
  if (poll(fds, static_cast<nfds_t>(count), timeoutMs) < 0 && errno != EINTR) {
    // Nothing to wait on any more: treat every pipe as ready so the callers see their ends.
    for (int i = 0; i < count; ++i) {
      fds[i].revents = POLLERR;
    }
  }
  if (output_ >= 0) {
    DrainOutput(output_, false);
  }
  if (error_ >= 0) {
    DrainOutput(error_, true);
  }
  if (!reaped_ && (process_.PidFd < 0 || (pidAt >= 0 && fds[pidAt].revents != 0))) {
    Reap();
  }
  return inputAt >= 0 ? fds[inputAt].revents : 0;
}

TEncoderProcess::TWriteResult TEncoderProcess::Write(const char *bytes, std::size_t count) {
  // The time the feeder spent reading the audio is not the encoder's: the stall time counts only
  // while it waits for the encoder.
  NoteActivity();
  while (count > 0) {
    if (cancel_.IsBroken()) {
      return TWriteResult::Cancelled;
    }
    if (input_ < 0 || reaped_) {
      return TWriteResult::InputClosed;
    }
    if (stalled_) {
      return TWriteResult::Stalled;
    }
    const ssize_t n = write(input_, bytes, count);
    if (n > 0) {
      NoteActivity();
      bytes += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      if (inputPipeBytes_ >= kTopUpPipeBytes && inputProbe_ >= 0) {
        WaitForRoom();
        continue;
      }
      const short revents = Poll(true, StallLeftMs());
      if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return TWriteResult::InputClosed;
      }
      if ((revents & POLLOUT) != 0) {
        NoteActivity();
      } else {
        StallLeftMs();
      }
      continue;
    }
    return TWriteResult::InputClosed; // an error no wait will mend
  }
  return TWriteResult::Written;
}

void TEncoderProcess::WaitForRoom() {
  // Whatever else comes meanwhile (output, the encoder's end, a break) is handled by each round.
  int lastQueued = -1;
  while (!cancel_.IsBroken() && !reaped_ && input_ >= 0 && !stalled_) {
    int queued = 0;
    if (ioctl(inputProbe_, FIONREAD, &queued) != 0 ||
        inputPipeBytes_ - queued >= inputPipeBytes_ / 4) {
      return;
    }
    if (lastQueued < 0 || queued < lastQueued) {
      if (lastQueued >= 0) {
        NoteActivity();
      }
      lastQueued = queued;
      Poll(false, kTopUpMs);
      continue;
    }
    // Nothing taken since the last look: asleep until the encoder frees a page of the pipe.
    const short revents = Poll(true, StallLeftMs());
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return;
    }
    if ((revents & POLLOUT) != 0) {
      NoteActivity();
      lastQueued = -1;
    } else {
      StallLeftMs();
    }
  }
}

TEncoderEnd TEncoderProcess::Finish() {
  CloseInput();
  if (!stalled_) {
    NoteActivity();
  }
  TEncoderEnd result;
  QElapsedTimer since;
  bool graceStarted = false;
  bool killed = false;
  bool reapedSeen = false;
  QElapsedTimer afterReap;
  int queuedSeen = -1;
  while (!reaped_ || output_ >= 0 || error_ >= 0) {
    int timeoutMs = -1;
    if (!reaped_) {
      if (!cancel_.IsBroken()) {
        // What the encoder still takes of its closed input counts as activity too; while some
        // is left, it is looked at a few times per stall time.
        int queued = 0;
        if (stallMs_ > 0 && !stalled_ && inputProbe_ >= 0 &&
            ioctl(inputProbe_, FIONREAD, &queued) == 0) {
          if (queuedSeen >= 0 && queued < queuedSeen) {
            NoteActivity();
          }
          queuedSeen = queued;
        }
        const int left = stalled_ ? 0 : StallLeftMs();
        if (left == 0) {
          if (!killed) {
            KillProcess(process_);
            killed = true;
          }
        } else {
          timeoutMs = left > 0 && queued > 0 ? std::min(left, stallMs_ / 4) : left;
        }
      } else {
        result.Broken = true;
        if (!graceStarted) {
          graceStarted = true;
          since.start();
        }
        if (!killed && (cancel_.IsAborted() || since.elapsed() >= kGraceMs)) {
          KillProcess(process_);
          killed = true;
        }
        timeoutMs = killed ? -1 : static_cast<int>(kGraceMs - since.elapsed());
      }
    } else {
      // Ended: what it left in its pipes is read, but a pipe that something else keeps open
      // does not hold the track for ever.
      if (!reapedSeen) {
        reapedSeen = true;
        afterReap.start();
      }
      const qint64 left = kGraceMs - afterReap.elapsed();
      if (left <= 0) {
        CloseHandle(output_);
        CloseHandle(error_);
        break;
      }
      timeoutMs = static_cast<int>(left);
    }
    Poll(false, timeoutMs);
  }
  int unread = 0;
  inputLeft_ = inputProbe_ >= 0 && ioctl(inputProbe_, FIONREAD, &unread) == 0 && unread > 0;
  CloseHandle(inputProbe_);
  result.Broken = result.Broken || brokenBeforeEnd_;
  result.Stalled = stalled_;
  result.Exit = end_;
  return result;
}
