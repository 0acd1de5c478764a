// Choosing and listing the cue sheets of /D and /F.
#include "frontend/cuesource.h"

#include "frontend/droplisting.h"

#include "engine/cuelist.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QDir>
#include <QFileInfo>

// A directory source needs only to exist as a directory; a file source is judged by
// IsUsableCueFile.
QString CueSourceWarning(const TCueSource &source) {
  if (source.IsDir)
    return QFileInfo(source.Path).isDir() ? QString()
                                          : str::Format(str::_err_s_NoOptD_Dir, {source.Path});
  return IsUsableCueFile(source.Path) ? QString()
                                      : str::Format(str::_err_s_NoOptF_File, {source.Path});
}

// The search stops at the first usable source, so later ones are neither checked nor warned about;
// chosen stays untouched when false is returned.
bool FirstUsableCueSource(const QList<TCueSource> &sources, const TWarn &warn, TCueSource &chosen) {
  for (const TCueSource &source : sources) {
    const QString warning = CueSourceWarning(source);
    if (warning.isEmpty()) {
      chosen = source;
      return true;
    }
    warn(warning);
  }
  return false;
}

bool ListCueSource(const TCueSource &source, const TWarn &warn, TCueListing &listing) {
  if (source.IsDir) {
    QStringList entries = ListCueSheets(source.Path, QString(), warn);
    if (entries.isEmpty()) {
      warn(str::Format(str::_err_s_NoCueFileOnDOptDir, {source.Path}));
      return false;
    }
    SortCueEntries(entries);
    // The home is made absolute here, while the entries stay relative to the directory as
    // ListCueSheets gave them.
    listing.HomeDir = QFileInfo(source.Path).absoluteFilePath();
    listing.Entries = entries;
    return true;
  }
  listing = ListCueFile(source.Path);
  return true;
}

TCueListing ListCueFile(const QString &path) {
  const QString listed = DroppedFilePath(path);
  const QString home = DroppedFileHome(listed);
  // The slash is added only when missing, so the root home is not doubled; e.g. home /music and
  // /music/Album/a.cue give the entry Album/a.cue.
  const QString prefix = home.endsWith(u'/') ? home : home + u'/';
  return {home, QStringList{listed.mid(prefix.size())}};
}
