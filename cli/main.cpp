// quarrow-cli: converts the cue sheets that /D or /F names with the same engine as the main
// window, printing the log as it grows and a summary at the end (or, with --dry-run, what a run
// would do). Ctrl-C breaks the run the way the break command does, a second one ends the encoders
// at once; SIGTERM, SIGHUP and SIGQUIT end the run at once, as a break followed by an abort.
#include "cli/clidryrun.h"
#include "cli/clioptions.h"
#include "cli/clireceiver.h"
#include "cli/clirun.h"
#include "cli/clisummary.h"
#include "engine/mkmp3.h"
#include "macros/catalogue.h"
#include "messages/error.h"
#include "messages/str.h"
#include "platform/osversion.h"
#include "platform/process.h"
#include "plugins/wavestreammanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int breakPipe[2] = {-1, -1};

// One byte per signal, so that two signals in quick succession count as two.
void OnSignal(int sig) {
  const char byte = static_cast<char>(sig);
  (void)!write(breakPipe[1], &byte, 1);
}

// "SIGTERM" for SIGTERM: the name a user sent with kill, whatever the locale.
QString SignalName(int sig) {
  const char *abbrev = sigabbrev_np(sig);
  return QStringLiteral("SIG") + QString::fromLatin1(abbrev != nullptr ? abbrev : "?");
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  IgnoreSigPipe();
  TCliReceiver receiver(stdout, stderr);

  TCliOptions options;
  QString error;
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  if (!ParseCliOptions(args, options, error)) {
    receiver.PrintError(error);
    std::fprintf(stderr, "%s\n", str::_msg_CliUsage.toUtf8().constData());
    return CliExitSetup;
  }
  if (options.Help) {
    std::fprintf(stdout, "%s\n", str::_msg_CliHelp.toUtf8().constData());
    return CliExitOK;
  }
  try {
    CheckSupportedOS();
    CheckSystemMacroTables();
  } catch (const TError &e) {
    receiver.PrintError(e.Message);
    return CliExitSetup;
  }

  receiver.SetVerbosity(options.Verbosity);
  TWaveStreamManager manager;
  TCliRun run(options, receiver, manager);
  if (options.List) {
    if (!run.PrepareListing()) {
      return CliExitSetup;
    }
    const QDir home(run.InputHome());
    for (const QString &entry : run.Entries()) {
      std::fputs(QFile::encodeName(home.filePath(entry)).constData(), stdout);
      std::fputc(options.ListNul ? '\0' : '\n', stdout);
    }
    std::fflush(stdout);
    return CliExitOK;
  }
  if (!run.Prepare()) {
    return CliExitSetup;
  }
  if (options.DryRun) {
    return ExecuteDryRun(run, receiver, manager);
  }

  if (pipe2(breakPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return CliExitSetup;
  }
  QSocketNotifier breakNotifier(breakPipe[0], QSocketNotifier::Read);
  QObject::connect(&breakNotifier, &QSocketNotifier::activated, [&] {
    char bytes[16];
    ssize_t n;
    while ((n = read(breakPipe[0], bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (bytes[i] == SIGINT) {
          run.RequestBreak();
        } else {
          run.RequestEnd(SignalName(bytes[i]));
        }
      }
    }
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(sig, &action, nullptr);
  }

  int exitCode = CliExitFailed;
  QElapsedTimer wallTime;
  wallTime.start();
  QTimer::singleShot(0, [&] {
    run.Start(&app, [&](int code) {
      exitCode = code;
      app.quit();
    });
  });
  app.exec();
  PrintRunSummary(receiver, wallTime.elapsed() / 1000.0, stdout);
  return exitCode;
}
