// The rules of listing dropped paths, the main window's drop and the one file of /F or --file
// alike: a dropped .cue file (or an image that keeps its sheet inside) is listed relative to the
// folder above its album folder, so the output folder is named after the album's folder; a
// dropped folder lists every sheet under it; an image that a .cue file beside it names is listed
// as that .cue file, as a folder lists it.
#pragma once

#include <QString>
#include <QStringList>

struct TDropListing {
  QString HomeDir;      // the input home the entries are relative to (absolute)
  QStringList Entries;  // in the order a person expects (SortCueEntries)
  QStringList NotTaken; // the dropped paths that gave nothing to list, with native separators
};

// The path a dropped file is listed by: the .cue file beside it that names it when there is one
// (CueFileNamingImage), else the file itself; absolute and cleaned. Whether it exists is not
// looked at.
QString DroppedFilePath(const QString &path);
// The home a file dropped alone is listed under: the folder above the one that holds it, or the
// file system's root when that is the root.
QString DroppedFileHome(const QString &listedPath);

// The home is taken from the first path that can be listed: for a file the folder above the one
// that holds it (the file system's root when that is the root), for a lone folder the folder
// itself when homeOnSingleDir (SetHomeOnSingleDirDrag), else the folder above it. Paths outside
// that home list nothing.
TDropListing ListDroppedPaths(const QStringList &paths, bool homeOnSingleDir);
