// For the tests of the settings dialog and its two small dialogs: the widget application (with
// the leak checker told about fontconfig's cache), prompts that answer from a script instead of
// the screen, a settings object with its own store in a temporary folder, and a fixture that
// runs the settings dialog with scripts. Include it in one file per executable.
#pragma once

#include "plugin-ape/widgetapp.h"
#include "settings/settings.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

// Runs the settings dialog over a settings object of its own, each run and each dialog it opens
// driven by a queued script.
class TConfigDialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }

  bool Run(TSettings &settings, std::function<int(TDlgConfig &)> script) {
    Then<TDlgConfig>(std::move(script));
    return TDlgConfig::Execute(nullptr, settings, prompts);
  }
  bool Run(std::function<int(TDlgConfig &)> script) { return Run(S(), std::move(script)); }
  // Queues the script of the next dialog that is run (a tag or rule dialog opened from the
  // settings dialog).
  template <class TDialog> void Then(std::function<int(TDialog &)> script) {
    prompts.Scripts.push_back(
        [script](QDialog &dialog) { return script(dynamic_cast<TDialog &>(dialog)); });
  }
  TSettings &S() { return *store.settings; }

  TSettingsFixture store;
  TScriptedPrompts prompts;
};
