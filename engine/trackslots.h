// TTrackSlots: the places for tracks in work that every cue sheet of a batch shares, so that a
// sheet with fewer tracks than places leaves the rest to the next sheets.
#pragma once

#include "platform/event.h"

#include <atomic>
#include <mutex>

class TTrackSlots {
public:
  // places below 1 count as 1.
  explicit TTrackSlots(int places = 1);

  TTrackSlots(const TTrackSlots &) = delete;
  TTrackSlots &operator=(const TTrackSlots &) = delete;

  // Only before any track has taken a place.
  void SetPlaces(int places);
  int Places() const { return places_; }

  // Takes a place when one is free.
  bool TryAcquire();
  void Release();

  int InWork() const { return inWork_.load(); }
  // The most tracks that were in work at once.
  int Peak() const { return peak_.load(); }

  // Signalled while a place is free; a waiter that finds it taken by another waits again.
  TEvent Free{TEvent::ManualReset, true};

private:
  std::mutex mutex_;
  int places_ = 1;
  std::atomic<int> inWork_{0};
  std::atomic<int> peak_{0};
};
