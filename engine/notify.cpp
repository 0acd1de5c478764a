// The blocking call into the receiving thread.
#include "engine/notify.h"

#include <QMetaObject>

#include "platform/handover.h"

void TEngineNotify::RunPendingCall() {
  const std::function<void()> *call;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    call = pendingCall_;
  }
  std::exception_ptr error;
  if (call != nullptr) {
    try {
      (*call)();
    } catch (...) {
      // Not into Qt's event loop, which cannot carry it, and not lost: the sender throws it.
      error = std::current_exception();
    }
  }
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    pendingCall_ = nullptr;
    pendingError_ = error;
  }
  // The lock orders the call before the sender's return; the sanitizer was seen to lose that
  // order once Qt's JPEG reader had run on the sending thread (the cover picture), so it is
  // stated to it as well.
  HandOverRelease(&pendingCall_);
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
    receiver->pendingError_ = nullptr;
  }
  // Queued, not blocking: Qt's blocking call frees its slot object on this thread after a wait
  // the thread sanitizer cannot see; here the receiving thread frees it, and this one waits on a
  // condition of the standard library.
  QMetaObject::invokeMethod(receiver, &TEngineNotify::RunPendingCall, Qt::QueuedConnection);
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> pending(receiver->pendingLock_);
    receiver->callDone_.wait(pending, [receiver] { return receiver->pendingCall_ == nullptr; });
    error = receiver->pendingError_;
    receiver->pendingError_ = nullptr;
  }
  HandOverAcquire(&receiver->pendingCall_);
  if (error) {
    std::rethrow_exception(error);
  }
}
