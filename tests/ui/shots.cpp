// quarrow-shots: pictures of the real windows for the documentation, each taken with the
// window's own grab under a real X server (scripts/screenshots runs it under Xvfb with a window
// manager). It converts the example album with the real lame into a temporary directory: the
// main window with the finished log; then, from a second run whose encoders start late, the
// progress window during track 2, alone and over its main window; then the plug-in dialog; then
// four albums that end differently, side by side in the list; and the LAME chooser, Qt's own file
// dialog, in Japanese.
#include "examplework.h"
#include "frontend/listingcheck.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "ui/config/prompts.h"
#include "ui/dlgcueinfo.h"
#include "ui/dlgplugin.h"
#include "ui/formmain.h"
#include "ui/formreceiver.h"
#include "ui/qttranslation.h"
#include "ui/stateimages.h"
#include "ui/systemactions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>

namespace {

bool Save(QWidget *window, const QString &path) {
  const bool ok = window->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// The screen's pixels under the windows, as the user sees them stacked.
bool SaveScreen(const QList<QWidget *> &windows, const QString &path) {
  QRect area;
  for (QWidget *w : windows)
    area |= w->frameGeometry();
  area.adjust(-8, -8, 8, 8);
  const bool ok = QGuiApplication::primaryScreen()
                      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                      .save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  LoadQtTranslation(app); // as the program does
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarrow-shots OUTPUT_DIR\n");
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(out);
  QTemporaryDir work;
  CopyExampleAlbum(work, QStringLiteral("見本のアルバム"));
  TQuietSystem system;
  TFormMain form(system);
  // Each window opens on a store of its own; these settings go on top of it.
  const auto setUp = [](const QTemporaryDir &dir, const QString &lamePath) {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogCmdLine = true;
    // A log folder that exists, so the finished log can be saved as a user would see it.
    Settings().LogDirName = dir.path();
    Settings().CSLeft = 140;
    Settings().CSTop = 120;
    Settings().CSWidth = 720;
    Settings().CSHeight = 480;
    Settings().LamePath = lamePath;
  };
  OpenOnWork(form, work);
  setUp(work, QStringLiteral("/usr/bin/lame"));
  form.UpdateActions();
  form.resize(900, 640);
  form.move(20, 20);
  form.show();
  Settle(300);

  form.actExecute->trigger();
  while (form.Running())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);

  // The finished log: the entry, its information node and track 1 open.
  QTreeView *tree = form.FFileList;
  const QModelIndex entry = tree->model()->index(0, 0);
  tree->collapseAll();
  tree->expand(entry);
  tree->expand(tree->model()->index(0, 0, entry));
  tree->expand(tree->model()->index(1, 0, entry));
  tree->scrollToTop();
  Settle(300);
  bool ok = Save(&form, QDir(out).filePath(QStringLiteral("main-window.png")));

  // The progress window, alone and over its main window, from a run of its own whose encoders
  // start a moment late: the example album converts in a fraction of a second, faster than the
  // window manager stacks the windows.
  QTemporaryDir slow;
  CopyExampleAlbum(slow, QStringLiteral("見本のアルバム"));
  const QString lateLame = slow.filePath(QStringLiteral("lame"));
  {
    QFile script(lateLame);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nsleep 0.7\nexec /usr/bin/lame \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  TFormMain running(system);
  OpenOnWork(running, slow);
  setUp(slow, lateLame);
  running.UpdateActions();
  running.resize(900, 640);
  running.move(20, 20);
  running.show();
  Settle(300);
  bool progressTaken = false;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    TDlgCueInfo *dialog = running.Receiver().ProgressDialog();
    // Track 2 in work (with the tracks beside it, when several are) and the album a third done.
    if (dialog == nullptr || progressTaken || !dialog->IsRowHighlighted(1) ||
        dialog->prbWhole->value() < dialog->prbWhole->maximum() / 3)
      return;
    progressTaken = true;
    std::printf("keyboard with the main window while the progress window is up: %s\n",
                QApplication::activeWindow() == &running ? "yes" : "no");
    Save(dialog, QDir(out).filePath(QStringLiteral("progress.png")));
    // The main window clicked: the progress window, its own, stays above it.
    running.activateWindow();
    running.raise();
    const QPointer<QWidget> progressWindow(dialog);
    Settle(400);
    // A run that ended meanwhile has closed and freed the progress window.
    if (progressWindow) {
      SaveScreen({&running, progressWindow},
                 QDir(out).filePath(QStringLiteral("progress-over-main.png")));
    } else {
      std::printf("FAILED progress-over-main.png: the run ended before the picture\n");
    }
  });
  watch.start();
  running.actExecute->trigger();
  while (running.Running())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  watch.stop();
  if (!progressTaken)
    std::fprintf(stderr, "the progress window was not taken\n");

  ok = ok && progressTaken;
  running.hide();

  TDlgPluginInfo plugins(form.WaveStreamManager(), &form);
  plugins.show();
  for (int i = 0; i < plugins.tvwPlugin->topLevelItemCount(); ++i)
    if (plugins.tvwPlugin->topLevelItem(i)->text(0).contains(QLatin1String("Monkey")))
      plugins.tvwPlugin->setCurrentItem(plugins.tvwPlugin->topLevelItem(i)->child(0)->child(1));
  Settle(300);
  ok = Save(&plugins, QDir(out).filePath(QStringLiteral("plugin-dialog.png"))) && ok;
  plugins.close();

  // Four albums: all good, failed tracks, a CRC that does not match, broken off.
  QTemporaryDir shelf;
  MakeOutcomeAlbums(shelf);
  TFormMain outcomes(system);
  OpenOnWork(outcomes, shelf);
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().CheckCRC = true;
    Settings().CRCType = 0;
    Settings().ParallelTracks = 1;
    Settings().LogAutoExpand = false;
    Settings().LogDirName.clear();
  }
  outcomes.UpdateActions();
  outcomes.resize(760, 420);
  outcomes.move(20, 20);
  outcomes.show();
  bool broke = false;
  QTimer breaker;
  breaker.setInterval(1);
  QObject::connect(&breaker, &QTimer::timeout, [&] {
    TDlgCueInfo *dialog = outcomes.Receiver().ProgressDialog();
    if (broke || dialog == nullptr || outcomes.Tree.Count() < 4 ||
        outcomes.Tree.Item(3)->StateIndex() != LogImageConverting || !dialog->IsRowHighlighted(1))
      return;
    broke = true;
    outcomes.actBreak->trigger();
  });
  breaker.start();
  outcomes.actExecute->trigger();
  while (outcomes.Running())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  breaker.stop();
  outcomes.FFileList->collapseAll();
  // The broken-off album open: its first track made, the second broken off by the user.
  outcomes.FFileList->expand(outcomes.FFileList->model()->index(3, 0));
  outcomes.FFileList->clearSelection();
  Settle(300);
  ok = Save(&outcomes, QDir(out).filePath(QStringLiteral("outcomes.png"))) && ok && broke;

  // A shelf as it is listed, before any run: the album whose image is gone is flagged, its hint
  // open. The hint is a window of its own, so the screen is grabbed around both.
  QTemporaryDir listed;
  CopyExampleAlbum(listed, QStringLiteral("1 揃った"));
  CopyExampleAlbum(listed, QStringLiteral("2 音声なし"));
  CopyExampleAlbum(listed, QStringLiteral("3 揃った"));
  QFile::remove(listed.filePath(QStringLiteral("rips/2 音声なし/album.wav")));
  TFormMain flagged(system);
  OpenOnWork(flagged, listed);
  flagged.UpdateActions();
  flagged.resize(760, 360);
  flagged.move(20, 20);
  flagged.show();
  while (!flagged.ListingCheck().Idle())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  Settle(300);
  const QRect row = flagged.FFileList->visualRect(flagged.FFileList->model()->index(1, 0));
  const QPoint at = flagged.FFileList->viewport()->mapToGlobal(row.center());
  QToolTip::showText(at, flagged.FFileList->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                     flagged.FFileList->viewport());
  Settle(600);
  QRect frame = flagged.frameGeometry();
  for (QWidget *top : QApplication::topLevelWidgets())
    if (top->inherits("QTipLabel") && top->isVisible())
      frame = frame.united(top->geometry().adjusted(-8, -8, 8, 8));
  ok = QGuiApplication::primaryScreen()
           ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
           .save(QDir(out).filePath(QStringLiteral("listing-flagged.png"))) &&
       ok && !flagged.Tree.Item(1)->Problem().isEmpty();
  QToolTip::hideText();
  flagged.close();

  // The LAME chooser in /usr/bin: executables listed, Qt's texts in Japanese.
  QFileDialog chooser(&outcomes);
  SetUpLameChooser(chooser, QStringLiteral("/usr/bin/lame"));
  chooser.resize(1000, 560);
  chooser.show();
  Settle(1500);
  ok = Save(&chooser, QDir(out).filePath(QStringLiteral("filedialog-ja.png"))) && ok;
  chooser.reject();

  Settings().ShowError = nullptr;
  return ok ? 0 : 1;
}
