// The shared places for tracks in work.
#include "engine/trackslots.h"

#include <algorithm>

TTrackSlots::TTrackSlots(int places) {
  SetPlaces(places);
}

void TTrackSlots::SetPlaces(int places) {
  std::lock_guard<std::mutex> lock(mutex_);
  places_ = std::max(places, 1);
}

bool TTrackSlots::TryAcquire() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The check and the increment share the mutex, so two takers can never both pass it for the last
  // free place.
  if (inWork_.load() >= places_) {
    return false;
  }
  const int now = ++inWork_;
  peak_.store(std::max(peak_.load(), now));
  // With 2 places, the second take makes now 2 and clears Free until a Release sets it again.
  if (now >= places_) {
    Free.Reset();
  }
  return true;
}

void TTrackSlots::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  --inWork_;
  Free.Set();
}
