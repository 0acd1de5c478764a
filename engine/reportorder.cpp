// Ordered delivery of the reports of overlapping tracks.
#include "engine/reportorder.h"

TReportOrder::TReportOrder(TEngineNotify *receiver, int laneCount)
    : receiver_(receiver), lanes_(static_cast<std::size_t>(laneCount > 0 ? laneCount : 0)) {}

TReportOrder::~TReportOrder() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (; head_ < lanes_.size(); ++head_) {
    lanes_[head_].Closed = true;
    Flush();
  }
}

void TReportOrder::Send(int lane, std::function<void()> call) {
  // The lock is held across the delivery, so that a lane becoming the head cannot overtake
  // reports still on their way. The receiving thread never takes it.
  std::lock_guard<std::mutex> lock(mutex_);
  const auto index = static_cast<std::size_t>(lane);
  if (index >= lanes_.size() || index <= head_) {
    SendNotify(receiver_, call);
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
  std::lock_guard<std::mutex> lock(mutex_);
  const auto index = static_cast<std::size_t>(lane);
  if (index >= lanes_.size()) {
    return;
  }
  lanes_[index].Closed = true;
  while (head_ < lanes_.size() && lanes_[head_].Closed) {
    ++head_;
    Flush();
  }
}

void TReportOrder::Flush() {
  if (head_ >= lanes_.size()) {
    return;
  }
  std::vector<std::function<void()>> held;
  held.swap(lanes_[head_].Held);
  for (const std::function<void()> &call : held) {
    SendNotify(receiver_, call);
  }
}
