// TEvent on an eventfd whose counter is 1 exactly while the event is signalled.
#include "platform/event.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

TEvent::TEvent(TResetMode mode, bool signalled) : mode_(mode) {
  // Non-blocking, so a read of a zero counter returns at once instead of blocking.
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) {
    throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  if (signalled) {
    Set();
  }
}

TEvent::~TEvent() {
  close(fd_);
}

void TEvent::Set() {
  std::lock_guard<std::mutex> lock(mutex_);
  // `set_` mirrors the counter, and writing only while clear keeps the counter at 0 or 1. A failed
  // write leaves the event unsignalled.
  if (!set_) {
    const std::uint64_t one = 1;
    if (write(fd_, &one, sizeof one) == sizeof one) {
      set_ = true;
    }
  }
}

void TEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (set_) {
    std::uint64_t value;
    (void)!read(fd_, &value, sizeof value);
    set_ = false;
  }
}

bool TEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

bool TEvent::Claim() {
  if (mode_ == ManualReset) {
    // A manual-reset event is only reported, so every waiter sees the same signal.
    return IsSet();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // For an auto-reset event, the check and the read happen under the mutex, so of two claimers
  // only one gets true.
  if (!set_) {
    return false;
  }
  std::uint64_t value;
  (void)!read(fd_, &value, sizeof value);
  set_ = false;
  return true;
}

void TEvent::Wait() {
  // The loop retries on any result but index 0, including -1 from a failed wait.
  while (WaitForAny({*this}) != 0) {
  }
}

int WaitForAny(std::initializer_list<TWaitItem> items) {
  return WaitForAny(items, -1);
}

int WaitForAny(std::initializer_list<TWaitItem> items, int timeoutMs) {
  // The deadline is fixed once, so retries after EINTR or a lost claim do not extend the time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<pollfd> fds;
  for (const TWaitItem &item : items) {
    fds.push_back(pollfd{item.Event ? item.Event->Handle() : item.Fd, POLLIN, 0});
  }
  if (fds.empty()) {
    return -1;
  }
  for (;;) {
    for (pollfd &p : fds) {
      p.revents = 0;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The remaining time is clamped at 0, so a passed deadline makes `poll` return at once.
      wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    const int n = poll(fds.data(), fds.size(), wait);
    if (n == 0) {
      return WaitTimedOut;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    int index = 0;
    for (const TWaitItem &item : items) {
      const short revents = fds[index].revents;
      // An invalid descriptor on any item ends the whole wait with -1.
      if (revents & POLLNVAL) {
        return -1;
      }
      if (revents & (POLLIN | POLLHUP | POLLERR)) {
        // A plain descriptor returns at once. An event that another waiter has already claimed is
        // skipped, and the poll repeats.
        if (item.Event == nullptr || item.Event->Claim()) {
          return index;
        }
      }
      ++index;
    }
  }
}
