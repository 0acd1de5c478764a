// What the picture and benchmark programs start from: copies of the example album under a
// temporary work folder (rips/<album>/), an empty settings store, an mp3/ output home, and a main
// window that lists rips/ with those settings. A quiet system stands in for the beep and the
// power-off.
#pragma once

#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "ui/formmain.h"
#include "ui/systemactions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TQuietSystem final : public TSystemActions {
public:
  void Beep() override {}
  bool CanPowerOff() override { return false; }
  bool PowerOff() override { return false; }
};

// The example album's cue sheet and image copied into work/rips/<albumName>.
inline void CopyExampleAlbum(const QTemporaryDir &work, const QString &albumName) {
  const QString album = work.filePath(QStringLiteral("rips/") + albumName);
  QDir().mkpath(album);
  for (const char *name : {"album.cue", "album.wav"})
    QFile::copy(QDir(QStringLiteral(QUARROW_EXAMPLE_DIR)).filePath(name),
                QDir(album).filePath(name));
}

// The window lists work/rips with a new store in work, the real lame and work/mp3 as output home.
inline void OpenOnWork(TFormMain &form, const QTemporaryDir &work) {
  QDir().mkpath(work.filePath(QStringLiteral("mp3")));
  const QString ini = work.filePath(QStringLiteral("quarrow.ini"));
  QFile(ini).open(QIODevice::WriteOnly);
  form.WaveStreamManager().LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  form.ProcessCommandLine({QStringLiteral("/D:") + work.filePath(QStringLiteral("rips")),
                           QStringLiteral("--ini"), ini});
  TSettingsWriteGuard guard(Settings().Lock());
  Settings().LamePath = QStringLiteral("/usr/bin/lame");
  Settings().OutputHomeDirSelection = 1;
  Settings().OutputHomeDirName = work.filePath(QStringLiteral("mp3"));
  Settings().LogAutoExpand = true;
}
