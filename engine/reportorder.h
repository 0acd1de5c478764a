// TReportOrder: the reports of tracks in work at the same time, delivered in the order a run of
// one track at a time makes them. Every track (and the run's own lines before and after the
// tracks) reports on a lane of its own; a lane's reports go out at once while every earlier lane
// is closed, and are held otherwise until those have closed, so the log reads the same however
// the tracks overlapped. A batch adds the lanes of each cue sheet as it starts it, so the sheets'
// reports keep their order too.
#pragma once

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

  // Runs call on the receiver's thread (SendNotify) now when every lane before lane is closed;
  // otherwise keeps it until they are. A call kept for later must own what it uses.
  void Send(int lane, std::function<void()> call);
  // count further lanes after every lane so far, in delivery order; the number of the first.
  int AddLanes(int count);
  // No more reports on lane; what later lanes hold goes out, up to the next lane still open.
  void Close(int lane);

private:
  struct TLane {
    std::vector<std::function<void()>> Held;
    bool Closed = false;
  };
  void Flush(); // with mutex_

  TEngineNotify *receiver_;
  std::mutex mutex_;
  std::vector<TLane> lanes_;
  std::size_t head_ = 0; // the first lane not closed
};
