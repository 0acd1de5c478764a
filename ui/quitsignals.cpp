// The self-pipe between the quit signals' handler and the event loop.
#include "ui/quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int pipeFds[2] = {-1, -1};
// The dispositions replaced by the constructor, at the same positions as kSignals, for the
// destructor to put back.
struct sigaction previous[std::size(kSignals)];

void OnQuitSignal(int signal) {
  // write can change errno, and the code the signal interrupted may be about to read it.
  const int saved = errno;
  // One byte per signal; the signal numbers handled here fit in it.
  const unsigned char number = static_cast<unsigned char>(signal);
  // Non-blocking: when the pipe is full, the signals already in it do the same work.
  [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
  errno = saved;
}

} // namespace

TQuitSignals::TQuitSignals(std::function<void(int signal)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  // An open read end means another object already holds the pipe; returning without a notifier
  // leaves Installed() false. O_NONBLOCK keeps the handler from ever blocking and lets
  // ReadSignals' loop end once the pipe is empty.
  if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TQuitSignals::ReadSignals);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &action, &previous[i]);
  }
}

TQuitSignals::~TQuitSignals() {
  if (notifier_ == nullptr) {
    return;
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &previous[i], nullptr);
  }
  delete notifier_;
  notifier_ = nullptr;
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

void TQuitSignals::ReadSignals() {
  unsigned char numbers[16];
  ssize_t n;
  // Reads until the pipe is empty and calls the callback once per byte, so two SIGTERMs give two
  // calls.
  while ((n = ::read(pipeFds[0], numbers, sizeof numbers)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      onSignal_(numbers[i]);
    }
  }
}
