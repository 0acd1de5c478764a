// The thread-end hand-over; see handover.h.
#include "platform/handover.h"

#include <QThread>

void HandOverOnFinish(QThread &thread) {
  // A direct connection runs the release in the finishing thread itself, after everything that
  // thread wrote.
  QObject::connect(
      &thread, &QThread::finished, &thread, [&thread] { HandOverRelease(&thread); },
      Qt::DirectConnection);
}

void JoinThread(QThread &thread) {
  thread.wait();
  // The acquire comes only after wait() returns, pairing with that release.
  HandOverAcquire(&thread);
}
