// fork and exec with the child's descriptors, group and signals set up in between; pidfd_open
// (when the system has it) for the end of the child.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QString QuoteCommandArg(const QString &text) {
  QString result = QStringLiteral("\"");
  for (QChar c : text) {
    if (c == u'"') {
      result += u'"';
    }
    result += c;
  }
  result += u'"';
  return result;
}

QStringList SplitCommandLine(const QString &commandLine) {
  QStringList words;
  QString word;
  bool inWord = false;
  bool quoted = false;
  for (qsizetype i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine.at(i);
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < commandLine.size() && commandLine.at(i + 1) == u'"') {
          word += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        word += c;
      }
    } else if (c == u' ' || c == u'\t') {
      if (inWord) {
        words.append(word);
        word.clear();
        inWord = false;
      }
    } else if (c == u'"') {
      quoted = true;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) {
    words.append(word);
  }
  return words;
}

// The C library has it since 2.36, but its header of that version forgets the C linkage.
extern "C" int pidfd_open(pid_t pid, unsigned int flags) noexcept;

namespace {

// The signals the program may handle or ignore, which a child must find at their defaults.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD};

// Closes every descriptor from 3 up except keep, in the child (async-signal-safe calls only).
void CloseOtherDescriptors(int keep) {
  if (keep > 3) {
    syscall(SYS_close_range, 3U, static_cast<unsigned>(keep - 1), 0U);
  }
  if (syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U) != 0) {
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < limit; ++fd) {
      if (fd != keep) {
        close(static_cast<int>(fd));
      }
    }
  }
}

// Makes target a copy of fd that the program it executes keeps.
void PutDescriptor(int fd, int target) {
  if (fd == target) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

} // namespace

bool SpawnProcess(const QStringList &argv, int stdinFd, int stdoutFd, int stderrFd,
                  TProcess &process) {
  if (argv.isEmpty() || argv.first().isEmpty()) {
    return false;
  }
  std::vector<QByteArray> bytes;
  for (const QString &arg : argv) {
    bytes.push_back(arg.toUtf8());
  }
  std::vector<char *> args;
  for (QByteArray &b : bytes) {
    args.push_back(b.data());
  }
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return false;
  }
  // No handler of ours may run in the child before it has reset them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const int sig : kDefaultSignals) {
      std::signal(sig, SIG_DFL);
    }
    setpgid(0, 0);
    // Tied to the thread that starts it, which always waits for the child's end: the child goes
    // when the program goes, however it goes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    PutDescriptor(stdinFd, 0);
    PutDescriptor(stdoutFd, 1);
    PutDescriptor(stderrFd, 2);
    CloseOtherDescriptors(report[1]);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(args[0], args.data());
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return false;
  }
  // Also from this side, so that a kill of the group right after the start cannot miss it.
  setpgid(pid, pid);
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n > 0) {
    // The exec failed and the child is leaving; it holds no pipe of anybody's any more.
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  process.Pid = pid;
  // Without a pidfd (an old kernel, a sandbox that forbids it, no free descriptor) the end is
  // asked for without blocking instead.
  process.PidFd = pidfd_open(pid, 0);
  return true;
}

namespace {

// Once the child has ended, and before it is reaped: while it is a zombie its pid, and so its
// group's id, cannot pass to another process. What it started in its group (a wrapper's
// background jobs) would otherwise outlive it and keep its pipes open.
void EndGroupOfEnded(pid_t pid, bool block) {
  siginfo_t info{};
  int r;
  while ((r = waitid(P_PID, static_cast<id_t>(pid), &info,
                     WEXITED | WNOWAIT | (block ? 0 : WNOHANG))) < 0 &&
         errno == EINTR) {
  }
  if (r == 0 && info.si_pid == pid) {
    kill(-pid, SIGKILL);
  }
}

} // namespace

bool TryReapProcess(TProcess &process, TProcessEnd &end) {
  if (process.Pid <= 0) {
    return false;
  }
  EndGroupOfEnded(process.Pid, false);
  int status = 0;
  pid_t r;
  while ((r = waitpid(process.Pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) {
    return false;
  }
  process.Pid = -1;
  if (r < 0) {
    end = {false, -1};
    return true;
  }
  end.Signalled = WIFSIGNALED(status);
  end.Code = end.Signalled ? WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool WaitProcessExit(TProcess &process, int &exitCode) {
  if (process.Pid <= 0) {
    return false;
  }
  EndGroupOfEnded(process.Pid, true);
  int status = 0;
  pid_t r;
  while ((r = waitpid(process.Pid, &status, 0)) < 0 && errno == EINTR) {
  }
  process.Pid = -1;
  if (r < 0) {
    return false;
  }
  if (WIFEXITED(status)) {
    exitCode = WEXITSTATUS(status);
    return true;
  }
  if (WIFSIGNALED(status)) {
    exitCode = 128 + WTERMSIG(status);
    return true;
  }
  return false;
}

bool KillProcess(const TProcess &process) {
  // Until it is reaped the pid (and so its group) cannot pass to another process.
  if (process.Pid <= 0) {
    return false;
  }
  if (kill(-process.Pid, SIGKILL) == 0) {
    return true;
  }
  return kill(process.Pid, SIGKILL) == 0;
}

void CloseProcess(TProcess &process) {
  if (process.Pid > 0) {
    KillProcess(process);
    int code;
    WaitProcessExit(process, code);
  }
  if (process.PidFd >= 0) {
    close(process.PidFd);
    process.PidFd = -1;
  }
}

void IgnoreSigPipe() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}
