// The engine's one way into the receiving thread: the call runs there, the sender waits for it,
// and what the call throws comes back to the sender instead of into the event loop.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "engine/notify.h"

namespace {

// Counts the engine errors it is shown and refuses the ones that say "throw".
class TErrorReceiver : public TEngineNotify {
public:
  TLogHandle AddLog(TLogHandle, int, int, const QString &, TLogLineKind) override {
    return nullptr;
  }
  TLogHandle AddLogDetail(TLogHandle, const QString &) override { return nullptr; }
  void SetFileState(TLogHandle, int) override {}
  void SetTrackResult(TLogHandle, int, TEngineTrackState) override {}
  void SetTrackCaption(TLogHandle, int, const QString &) override {}
  void OpenProgress(const TCueSheet &) override {}
  void ShowTrackProgress(int, std::uint32_t) override {}
  void AdvanceProgress(int, int) override {}
  void EndTrackProgress(int) override {}
  void CloseProgress() override {}
  void ShowEngineError(const QString &message) override {
    shownOn = QThread::currentThread();
    if (message == QStringLiteral("throw")) {
      throw std::runtime_error("refused");
    }
    ++shown;
  }

  QThread *shownOn = nullptr;
  int shown = 0;
};

TEST(NotifyTest, TheCallRunsOnTheReceiversThreadAndWhatItThrowsReachesTheSender) {
  int argc = 0;
  if (QCoreApplication::instance() == nullptr) {
    new QCoreApplication(argc, nullptr);
  }
  TErrorReceiver receiver;
  std::atomic<bool> done{false};
  QString caught;
  std::thread sender([&] {
    for (const char *message : {"one", "throw", "two"}) {
      try {
        SendNotify(&receiver, [&] { receiver.ShowEngineError(QString::fromLatin1(message)); });
      } catch (const std::runtime_error &e) {
        caught += QString::fromLatin1(e.what());
      }
    }
    done = true;
  });
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  sender.join();
  EXPECT_EQ(caught, QStringLiteral("refused"));
  EXPECT_EQ(receiver.shown, 2); // the call after the one that threw still ran
  EXPECT_EQ(receiver.shownOn, QThread::currentThread());
}

} // namespace
