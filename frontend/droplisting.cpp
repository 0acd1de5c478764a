// The rules of listing dropped paths; see droplisting.h.
#include "frontend/droplisting.h"

#include "engine/cuelist.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An empty absolutePath falls back to the file system's root.
QString ParentDirectory(const QString &path) {
  const QString parent = QFileInfo(path).absolutePath();
  return parent.isEmpty() ? QDir::rootPath() : parent;
}

// The suffix is compared case-insensitively, so A.CUE lists; any other file lists only when
// HasEmbeddedCueSheet holds.
bool ListsAsSheet(const QString &path) {
  return QFileInfo(path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0 ||
         HasEmbeddedCueSheet(path);
}

} // namespace

QString DroppedFilePath(const QString &path) {
  // An empty answer means no .cue file names this one, and the dropped path itself is used.
  const QString beside = CueFileNamingImage(QFileInfo(path).absoluteFilePath());
  return QDir::cleanPath(QFileInfo(beside.isEmpty() ? path : beside).absoluteFilePath());
}

QString DroppedFileHome(const QString &listedPath) {
  // Two steps up: the file's folder, then the folder above it; /music/Album/a.cue gives /music.
  return ParentDirectory(QFileInfo(listedPath).absolutePath());
}

TDropListing ListDroppedPaths(const QStringList &paths, bool homeOnSingleDir) {
  TDropListing listing;
  QString &home = listing.HomeDir;
  for (const QString &dropped : paths) {
    const QFileInfo info(dropped);
    const bool isDir = info.isDir();
    // A path that is neither a folder nor a file, or a file that lists as no sheet, is not taken.
    if (!(isDir || info.isFile()) || (!isDir && !ListsAsSheet(dropped))) {
      listing.NotTaken << QDir::toNativeSeparators(dropped);
      continue;
    }
    const QString path =
        isDir ? QDir::cleanPath(info.absoluteFilePath()) : DroppedFilePath(dropped);
    // Only the first listable path sets the home; each later path must lie under it.
    if (home.isEmpty()) {
      if (!isDir)
        home = DroppedFileHome(path);
      else if (paths.size() == 1 && homeOnSingleDir)
        home = path;
      else
        home = ParentDirectory(path);
    }
    const QString prefix = home.endsWith(u'/') ? home : home + u'/';
    const qsizetype before = listing.Entries.size();
    // A dropped folder equal to the home lists every sheet below the home.
    if (path == home) {
      listing.Entries << ListCueSheets(home);
    } else if (path.startsWith(prefix)) {
      const QString rel = path.mid(prefix.size());
      if (isDir)
        listing.Entries << ListCueSheets(home, rel);
      else
        listing.Entries << rel;
    }
    // A path outside the home, or a folder with no sheets, added no entry and so counts as not
    // taken.
    if (listing.Entries.size() == before)
      listing.NotTaken << QDir::toNativeSeparators(dropped);
  }
  // The entries of all dropped paths are sorted once, together.
  SortCueEntries(listing.Entries);
  return listing;
}
