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

// Four copies of the example album under work/rips that end differently when converted in
// order, one track at a time, with the CRC check on: the first all good; the second with its
// image cut short in track 3 (tracks 3 and 4 fail); the third with a rip log whose CRC is not the
// image's; the fourth for the caller to break off during a track. Their entries, in that order.
inline QStringList MakeOutcomeAlbums(const QTemporaryDir &work) {
  const QStringList names = {QStringLiteral("1 揃った"), QStringLiteral("2 失敗あり"),
                             QStringLiteral("3 CRC不一致"), QStringLiteral("4 中止")};
  QStringList entries;
  for (const QString &name : names) {
    CopyExampleAlbum(work, name);
    entries << name + QStringLiteral("/album.cue");
  }
  const QString rips = work.filePath(QStringLiteral("rips"));
  // The header still promises the whole image; 18 seconds of it remain.
  QFile(rips + QStringLiteral("/") + names[1] + QStringLiteral("/album.wav"))
      .resize(44 + 18 * 44100 * 4);
  QFile log(rips + QStringLiteral("/") + names[2] + QStringLiteral("/album.log"));
  if (log.open(QIODevice::WriteOnly))
    log.write("Exact Audio Copy V1.0 beta 3\r\n\r\n     Copy CRC 0BADC0DE\r\n     Copy OK\r\n");
  return entries;
}
