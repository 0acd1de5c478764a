// quarrow-bench-ui: how responsive the main window stays during a long run. Converts 20 copies
// of the example album with the real lame while a 10 ms timer on the window's thread scrolls the
// log and repaints it, then prints the run time and the gaps between the timer's ticks (the time
// the window could not react).
#include "examplework.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "ui/formmain.h"
#include "ui/systemactions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  const int albums = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
  QTemporaryDir work;
  for (int n = 1; n <= albums; ++n)
    CopyExampleAlbum(work, QStringLiteral("album%1").arg(n, 2, 10, QChar(u'0')));
  TQuietSystem system;
  TFormMain form(system);
  OpenOnWork(form, work);
  form.UpdateActions();
  form.show();

  std::vector<qint64> gaps;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    gaps.push_back(now - last);
    last = now;
    QScrollBar *bar = form.FFileList->verticalScrollBar();
    bar->setValue(bar->value() == bar->maximum() ? 0 : bar->value() + 1);
    form.FFileList->viewport()->repaint();
  });
  clock.start();
  tick.start();
  form.actExecute->trigger();
  while (form.Running())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const qint64 total = clock.elapsed();
  tick.stop();
  std::sort(gaps.begin(), gaps.end());
  auto at = [&](double q) {
    return gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, size_t(q * double(gaps.size())))];
  };
  std::printf("albums %d, tracks %d, run %.1f s, ticks %zu, tick gap ms: median %lld, p99 %lld, "
              "max %lld\n",
              albums, albums * 4, total / 1000.0, gaps.size(), static_cast<long long>(at(0.5)),
              static_cast<long long>(at(0.99)),
              static_cast<long long>(gaps.empty() ? 0 : gaps.back()));
  Settings().ShowError = nullptr;
  return 0;
}
