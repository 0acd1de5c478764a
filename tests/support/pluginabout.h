// Opens an input plug-in's about page through its AboutDlg export, reads what it shows and
// closes it with OK: for the tests of the plug-ins that have one. Needs a widget application
// (made here when there is none) and tells the leak checker about fontconfig's cache, so include
// it in one file per test program.
#pragma once

#include "support/kplmodule.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

struct TAboutPageTexts {
  bool Shown = false;
  QString Caption, ProductName, FileVersion, Description, LibraryCaption, LibraryVersion;
};

inline TAboutPageTexts ShowAboutPage(const TKplModule &plugin) {
  static int argc = 1;
  static char name[] = "plugin-test";
  static char *argv[] = {name, nullptr};
  if (!QApplication::instance())
    new QApplication(argc, argv);
  TAboutPageTexts texts;
  if (!plugin.AboutDlg)
    return texts;
  QTimer::singleShot(0, [&texts] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog)
      return;
    auto text = [dialog](const char *label) {
      const auto *l = dialog->findChild<QLabel *>(QLatin1String(label));
      return l ? l->text() : QString();
    };
    texts.Shown = dialog->isVisible();
    texts.Caption = dialog->windowTitle();
    texts.ProductName = text("FProductName");
    texts.FileVersion = text("FFileVersion");
    texts.Description = text("FFileDescription");
    texts.LibraryCaption = text("lblLibraryVer");
    texts.LibraryVersion = text("FLibraryVer");
    if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOK")))
      ok->click();
  });
  plugin.AboutDlg(nullptr);
  // A page that was not shown leaves the timer waiting; it runs here, while `texts` lives.
  QCoreApplication::processEvents();
  return texts;
}

extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
