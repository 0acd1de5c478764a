// What the thread sanitizer must see through the project's suppression file: run as
// "tsanprobe race", two QThreads add to one int without any order between them, which must be
// reported; as "tsanprobe handover", each thread's writes are read only after JoinThread, which
// must not be. The script beside it runs both.
#include "platform/handover.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int shared = 0;

void AddMany() {
  for (int i = 0; i < 100000; ++i)
    shared = shared + 1;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const bool race = argc > 1 && std::strcmp(argv[1], "race") == 0;
  std::unique_ptr<QThread> first(QThread::create(AddMany));
  std::unique_ptr<QThread> second(QThread::create(AddMany));
  HandOverOnFinish(*first);
  HandOverOnFinish(*second);
  if (race) {
    // Both at once: a race of the program's own, between two QThreads.
    first->start();
    second->start();
    first->wait();
    second->wait();
  } else {
    // One after the other, each joined before the next starts: ordered through Qt's wait.
    first->start();
    JoinThread(*first);
    second->start();
    JoinThread(*second);
  }
  std::printf("%d\n", shared);
  return 0;
}
