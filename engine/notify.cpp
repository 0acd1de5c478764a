// The blocking call into the receiving thread.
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
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    pendingCall_ = nullptr;
  }
  callDone_.notify_all();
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
  // Queued, not blocking: Qt's blocking call frees its slot object on this thread after a wait
  // the thread sanitizer cannot see; here the receiving thread frees it, and this one waits on a
  // condition of the standard library.
  QMetaObject::invokeMethod(receiver, &TEngineNotify::RunPendingCall, Qt::QueuedConnection);
  std::unique_lock<std::mutex> pending(receiver->pendingLock_);
  receiver->callDone_.wait(pending, [receiver] { return receiver->pendingCall_ == nullptr; });
}
