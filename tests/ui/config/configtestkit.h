// For the tests of the settings dialog and its two small dialogs: the widget application, the
// leak checker told about fontconfig's cache (which lives until the process ends), prompts that
// answer from a script instead of the screen, and a settings object with its own store in a
// temporary folder. Include it in one file per executable.
#pragma once

#include "settings/settings.h"
#include "ui/config/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

inline void EnsureWidgetApplication() {
  static int argc = 1;
  static char name[] = "quarrow-config-test";
  static char *argv[] = {name, nullptr};
  if (!QApplication::instance())
    new QApplication(argc, argv);
}

extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Answers every prompt from what the test queued and records what was asked.
class TScriptedPrompts : public TConfigPrompts {
public:
  bool Confirm(QWidget *, const QString &question) override {
    Questions << question;
    if (Answers.empty())
      return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowError(QWidget *, const QString &message) override { Errors << message; }
  QString ChooseLameFile(QWidget *, const QString &) override { return ChosenFile; }
  QString ChooseTagFile(QWidget *, bool save) override {
    TagFileSaves << save;
    return ChosenFile;
  }
  QString ChooseDirectory(QWidget *, const QString &caption, const QString &start) override {
    DirectoryCaptions << caption;
    DirectoryStarts << start;
    return ChosenDirectory;
  }
  // Runs the next queued script on the dialog shown on the (offscreen) screen; a dialog with no
  // script left is cancelled.
  int RunDialog(QDialog &dialog) override {
    dialog.show();
    QApplication::processEvents();
    int result = QDialog::Rejected;
    if (!Scripts.empty()) {
      auto script = std::move(Scripts.front());
      Scripts.pop_front();
      result = script(dialog);
    }
    dialog.hide();
    return result;
  }
  void OpenUrl(const QString &target) override { Opened << target; }

  std::deque<bool> Answers;
  std::deque<std::function<int(QDialog &)>> Scripts;
  QString ChosenFile;
  QString ChosenDirectory;
  QStringList Questions;
  QStringList Errors;
  QList<bool> TagFileSaves;
  QStringList DirectoryCaptions;
  QStringList DirectoryStarts;
  QStringList Opened;
};

// A settings object whose INI store lives in a temporary folder.
class TSettingsFixture {
public:
  TSettingsFixture()
      : settings(std::make_unique<TSettings>(dir.filePath(QStringLiteral("quarrow")))) {}

  // Writes the store's INI text and loads it.
  void LoadIni(const QByteArray &text) {
    QFile file(settings->SettingsPath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    settings->Load();
  }
  // The INI text that saving the settings now writes.
  QByteArray SavedIni() {
    settings->Save();
    QFile file(settings->SettingsPath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QTemporaryDir dir;
  std::unique_ptr<TSettings> settings;
};
