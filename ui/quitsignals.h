// TQuitSignals: SIGTERM and SIGHUP (the session ending, `kill`, a closed terminal) brought into
// the event loop. The signal handler only writes the signal's number into a pipe, the one thing
// it may safely do; a socket notifier on the pipe's other end calls the callback on the event
// loop's thread, where the window can break its run and close as the user would.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TQuitSignals final : public QObject {
public:
  // Installs the handlers; one object at a time in a process. onSignal gets the signal number.
  explicit TQuitSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
  // Restores the dispositions that were in place before.
  ~TQuitSignals() override;
  TQuitSignals(const TQuitSignals &) = delete;
  TQuitSignals &operator=(const TQuitSignals &) = delete;

  // Whether the handlers are in place (false when the pipe could not be made).
  bool Installed() const { return notifier_ != nullptr; }

private:
  void ReadSignals();

  std::function<void(int)> onSignal_;
  QSocketNotifier *notifier_ = nullptr;
};
