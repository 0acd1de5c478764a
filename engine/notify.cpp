// The blocking queued call into the receiving thread.
#include "engine/notify.h"

#include <QMetaObject>

void TEngineNotify::RunPendingCall() {
  const std::function<void()> *call;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    call = pendingCall_;
  }
  if (call != nullptr) {
    (*call)();
  }
  // Taken once more, so that the sender, taking it when woken, sees what the call did.
  std::lock_guard<std::mutex> lock(pendingLock_);
}

void SendNotify(TEngineNotify *receiver, const std::function<void()> &call) {
  if (receiver == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> lock(receiver->NotifyLock);
  {
    std::lock_guard<std::mutex> pending(receiver->pendingLock_);
    receiver->pendingCall_ = &call;
  }
  QMetaObject::invokeMethod(receiver, &TEngineNotify::RunPendingCall, Qt::BlockingQueuedConnection);
  std::lock_guard<std::mutex> pending(receiver->pendingLock_);
  receiver->pendingCall_ = nullptr;
}
