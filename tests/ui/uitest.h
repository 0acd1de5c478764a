// What the widget tests of the program share: the widget application, a helper that answers
// the modal boxes and dialogs the window opens (recording what they said), waiting on the event
// loop, a recording stand-in for the beep and the power-off, and fresh settings for each test.
// Include it in one file per test executable.
#pragma once

#include "settings/settings.h"
#include "ui/dlgshutdown.h"
#include "ui/formmain.h"
#include "ui/systemactions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

inline void EnsureWidgetApplication() {
  static int argc = 1;
  static char name[] = "quarrow-ui-test";
  static char *argv[] = {name, nullptr};
  if (!QApplication::instance())
    new QApplication(argc, argv);
}

// fontconfig's cache lives until the process ends by design.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// The main window's enabled actions, by name, in button order.
inline QStringList EnabledActions(TFormMain &form) {
  QStringList names;
  for (QAction *a : {form.actSelectDir, form.actExecute, form.actBreak, form.actClearList,
                     form.actSelectAll, form.actSelectClear, form.actLogClear, form.actLogSave,
                     form.actConfig, form.actPlugin, form.actExit})
    if (a->isEnabled())
      names << a->objectName();
  return names;
}

// Runs the event loop until done() holds or timeoutMs passed; whether it held.
inline bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs)
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Answers every modal box while it lives: a message box is closed with its default button
// after its text is recorded; the shutdown question gets OK or Cancel as ShutdownAnswer says.
class TModalAnswerer {
public:
  TModalAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }

  QStringList Messages;
  QStringList Titles;
  int ShutdownQuestions = 0;
  bool ShutdownAnswer = false;
  std::function<void()> OnShutdownQuestion;

private:
  void Answer() {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      if (box->property("answered").toBool())
        return;
      box->setProperty("answered", true);
      Messages << box->text();
      Titles << box->windowTitle();
      QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
      if (button == nullptr && !box->buttons().isEmpty())
        button = box->buttons().first();
      QTimer::singleShot(0, button, &QAbstractButton::click);
    } else if (auto *ask = dynamic_cast<TDlgAskShutdown *>(modal)) {
      if (ask->property("answered").toBool())
        return;
      ask->setProperty("answered", true);
      ++ShutdownQuestions;
      if (OnShutdownQuestion)
        OnShutdownQuestion();
      auto *button = ask->findChild<QPushButton *>(ShutdownAnswer ? QStringLiteral("OKBtn")
                                                                  : QStringLiteral("CancelBtn"));
      QTimer::singleShot(0, button, &QAbstractButton::click);
    }
  }

  QTimer timer_;
};

// Records the beep and the power-off in order; never powers anything off.
class TFakeSystemActions final : public TSystemActions {
public:
  void Beep() override {
    Calls << QStringLiteral("beep");
    if (OnBeep)
      OnBeep();
  }
  bool CanPowerOff() override {
    Calls << QStringLiteral("can-power-off");
    return Allowed;
  }
  bool PowerOff() override {
    Calls << QStringLiteral("power-off");
    return true;
  }

  bool Allowed = true;
  QStringList Calls;
  std::function<void()> OnBeep;
};

// A settings store of its own in a temporary directory, for the --ini option.
class TTestStore {
public:
  TTestStore() : path_(dir_.filePath(QStringLiteral("quarrow.ini"))) {
    QFile file(path_);
    file.open(QIODevice::WriteOnly);
  }
  const QString &Path() const { return path_; }
  QStringList IniArgs() const { return {QStringLiteral("--ini"), path_}; }

private:
  QTemporaryDir dir_;
  QString path_;
};

// Writes a file with the text, making its directory.
inline void WriteTextFile(const QString &path, const QByteArray &text = "REM\n") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(text);
}
