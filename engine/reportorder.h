// TReportOrder: the reports of tracks in work at the same time, delivered in the order a run of
// one track at a time makes them. Every track (and the run's own lines before and after the
// tracks) reports on a lane of its own; a lane's reports go out at once while every earlier lane
// is closed, and are held otherwise until those have closed, so the log reads the same however
// the tracks overlapped. A batch adds the lanes of each cue sheet as it starts it, so the sheets'
// reports keep their order too.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>

#include "engine/notify.h"

#include <functional>
#include <mutex>
#include <vector>

class TReportOrder {
public:
  // laneCount lanes, numbered 0 to laneCount - 1 in delivery order.
  explicit TReportOrder(TEngineNotify *receiver, int laneCount = 0);
  // Delivers what is still held, as if every lane had closed.
  ~TReportOrder();

  TReportOrder(const TReportOrder &) = delete;
  TReportOrder &operator=(const TReportOrder &) = delete;

  // Runs call on the receiver's thread (SendNotify) now when every lane before lane is closed,
  // returning once it has run; otherwise keeps it until they are. A call kept for later must own
  // what it uses.
  void Send(int lane, std::function<void()> call);
  // count further lanes after every lane so far, in delivery order; the number of the first.
  int AddLanes(int count);
  // No more reports on lane; what later lanes hold goes out, up to the next lane still open,
  // before it returns.
  void Close(int lane);

private:
  struct TLane {
    std::vector<std::function<void()>> Held;
    bool Closed = false;
  };
  // Moves the head lane's held calls to the outgoing queue (with mutex_).
  void Flush();
  // Delivers the outgoing queue up to and including the call numbered upTo, without holding
  // mutex_ while the receiver runs a call: one thread delivers at a time, in queue order, and
  // the others wait for their calls to have gone out.
  void Deliver(std::unique_lock<std::mutex> &lock, std::uint64_t upTo);

  TEngineNotify *receiver_;
  std::mutex mutex_;
  std::condition_variable delivered_;
  std::vector<TLane> lanes_;
  std::size_t head_ = 0; // the first lane not closed
  std::deque<std::function<void()>> outgoing_;
  std::uint64_t queued_ = 0; // calls put into outgoing_ so far
  std::uint64_t sent_ = 0;   // calls of outgoing_ delivered so far
  bool delivering_ = false;
};
