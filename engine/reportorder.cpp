// Ordered delivery of the reports of overlapping tracks.
#include "engine/reportorder.h"

TReportOrder::TReportOrder(TEngineNotify *receiver, int laneCount)
    : receiver_(receiver), lanes_(static_cast<std::size_t>(laneCount > 0 ? laneCount : 0)) {}

TReportOrder::~TReportOrder() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (; head_ < lanes_.size(); ++head_) {
    lanes_[head_].Closed = true;
    Flush();
  }
  Deliver(lock, queued_);
}

void TReportOrder::Send(int lane, std::function<void()> call) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto index = static_cast<std::size_t>(lane);
  if (index >= lanes_.size() || index <= head_) {
    // After whatever is on its way already, so that a lane that has just become the head cannot
    // overtake the reports of the lanes before it.
    outgoing_.push_back(std::move(call));
    Deliver(lock, ++queued_);
    return;
  }
  lanes_[index].Held.push_back(std::move(call));
}

int TReportOrder::AddLanes(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto first = static_cast<int>(lanes_.size());
  lanes_.resize(lanes_.size() + static_cast<std::size_t>(count > 0 ? count : 0));
  return first;
}

void TReportOrder::Close(int lane) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto index = static_cast<std::size_t>(lane);
  if (index >= lanes_.size()) {
    return;
  }
  lanes_[index].Closed = true;
  while (head_ < lanes_.size() && lanes_[head_].Closed) {
    ++head_;
    Flush();
  }
  Deliver(lock, queued_);
}

void TReportOrder::Flush() {
  if (head_ >= lanes_.size()) {
    return;
  }
  for (std::function<void()> &call : lanes_[head_].Held) {
    outgoing_.push_back(std::move(call));
    ++queued_;
  }
  lanes_[head_].Held.clear();
}

void TReportOrder::Deliver(std::unique_lock<std::mutex> &lock, std::uint64_t upTo) {
  while (sent_ < upTo) {
    if (delivering_) {
      delivered_.wait(lock);
      continue;
    }
    delivering_ = true;
    while (!outgoing_.empty()) {
      std::function<void()> call = std::move(outgoing_.front());
      outgoing_.pop_front();
      lock.unlock();
      try {
        SendNotify(receiver_, call);
      } catch (...) {
        // A report that fails is lost alone; the order goes on.
      }
      lock.lock();
      ++sent_;
      delivered_.notify_all();
    }
    delivering_ = false;
    delivered_.notify_all();
  }
}
