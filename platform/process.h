// Child processes: the command line split into arguments by the rule that quotes them, the start
// with exactly three inherited descriptors in a process group of the child's own, and the end
// seen through a pidfd (or, where the system gives none, by asking without blocking) so that it
// can be waited for together with the child's pipes and a break.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// The text as one word of a command line: a double quote before and after it, every double
// quote inside doubled.
QString QuoteCommandArg(const QString &text);

// The words of a command line: blanks and tabs separate words outside quotes; a double quote
// opens or closes a quoted part of a word; two double quotes inside a quoted part stand for one
// double quote character. QuoteCommandArg's output is one word that gives back its input.
QStringList SplitCommandLine(const QString &commandLine);

struct TProcess {
  pid_t Pid = -1;
  int PidFd = -1; // readable once the process has ended; -1 where the system gives no pidfd
};

// How a reaped process ended.
struct TProcessEnd {
  bool Signalled = false; // killed by a signal (Code is the signal) rather than exited
  int Code = 0;           // the exit status, or the signal
  // The exit status, or 128 + the signal, as a shell reports it.
  int ExitCode() const { return Signalled ? 128 + Code : Code; }
};

// Starts the program argv[0] (a path, the search path is not used) with argv, the parent's
// environment and working directory, and the three descriptors as its standard input, output
// and error; it inherits no other descriptor, and SIGPIPE, SIGINT, SIGQUIT, SIGHUP and SIGTERM
// have their default actions in it. The child leads a process group of its own, so a terminal's
// Ctrl-C reaches only this program, which decides what it means; and it is killed when the
// thread that started it ends, so it never outlives a program that dies (kill -9 included). That
// signal reaches the child alone: what the child started itself survives a kill -9 of the
// program, though every orderly end (TryReapProcess, WaitProcessExit, KillProcess) takes the
// child's whole group.
// False when the program cannot be started (it does not exist, is not executable, ...).
// Where the system gives no pidfd the process still starts, with PidFd -1.
bool SpawnProcess(const QStringList &argv, int stdinFd, int stdoutFd, int stderrFd,
                  TProcess &process);

// Reaps the process when it has ended, without blocking: true with end filled in, false while
// it runs (or when there is nothing to reap). Whatever is left of its process group is ended
// (SIGKILL) before it is reaped, so nothing it started outlives it; a process that left the
// group (setsid, setpgid) is not reached.
bool TryReapProcess(TProcess &process, TProcessEnd &end);

// Blocks until the process has ended, ends what is left of its group and reaps it. exitCode: its
// exit status, or 128 + the signal that killed it. False when the status cannot be had. Only for a
// process whose pipes are closed: a child waiting for input that nobody closes would never end.
bool WaitProcessExit(TProcess &process, int &exitCode);

// Ends a process that has not been reaped yet, and whatever it started in its group, at once
// (SIGKILL); its end is still to be waited for. False when there is no such process.
bool KillProcess(const TProcess &process);

// Releases the pidfd. A process that was not reaped is killed and reaped first, so that nothing
// ever waits for a child that waits for input.
void CloseProcess(TProcess &process);

// SIGPIPE ignored for the whole program, so that writing into the pipe of an encoder that has
// ended gives an error instead of killing the program. Idempotent.
void IgnoreSigPipe();
