// The blocking queued call into the receiving thread.
#include "engine/notify.h"

#include "platform/handover.h"

#include <QMetaObject>

void SendNotify(TEngineNotify *receiver, const std::function<void()> &call) {
  if (receiver == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> lock(receiver->NotifyLock);
  // The receiver's thread sees what this one did before the call, and this one what the call did.
  HandOverRelease(&call);
  QMetaObject::invokeMethod(
      receiver,
      [&call] {
        HandOverAcquire(&call);
        call();
        HandOverRelease(&call);
      },
      Qt::BlockingQueuedConnection);
  HandOverAcquire(&call);
}
