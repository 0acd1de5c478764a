// kplape loaded through the shared plug-in loader. With a codec library given, the plug-in is
// first copied into a fresh directory with that library and the dialog's module beside it (each
// copy is a module of its own, with its own state).
#pragma once

#include "support/kplmodule.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Points the user's configuration folder (where the plug-in keeps kplape.ini) at a temporary
// directory for the whole test process, and returns it.
inline QString TestConfigHome() {
  static QTemporaryDir home;
  static const bool set = qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  (void)set;
  return home.path();
}

// Where the plug-in keeps its setting within TestConfigHome().
inline QString TestSettingsFile() {
  return TestConfigHome() + "/Kelmora/quarrow/kplape.ini";
}

struct TKplApe : TKplModule {
  std::unique_ptr<QTemporaryDir> Dir;

  static QString BuiltPlugin() { return Built("kplape.kpl"); }

  // The built plug-in where the build placed it (beside the real libMAC.so), or a copy of it
  // with `codecLibrary` beside it.
  explicit TKplApe(const QString &codecLibrary = QString()) {
    TestConfigHome();
    QString path = BuiltPlugin();
    if (!codecLibrary.isEmpty()) {
      Dir = std::make_unique<QTemporaryDir>();
      path = Dir->filePath(QStringLiteral("kplape.kpl"));
      if (!QFile::copy(BuiltPlugin(), path) ||
          !QFile::copy(codecLibrary, Dir->filePath(QStringLiteral("libMAC.so"))) ||
          !QFile::copy(Built("kplape-dialog.so"),
                       Dir->filePath(QStringLiteral("kplape-dialog.so"))))
        return;
    }
    Load(path);
  }
  // Unloaded before the copy's directory goes.
  ~TKplApe() { Unload(); }
};
