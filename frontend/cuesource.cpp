// Choosing and listing the cue sheets of /D and /F.
#include "frontend/cuesource.h"

#include "engine/cuelist.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QFileInfo>
#include <algorithm>

QString CueSourceWarning(const TCueSource &source) {
  if (source.IsDir)
    return QFileInfo(source.Path).isDir() ? QString()
                                          : str::Format(str::_err_s_NoOptD_Dir, {source.Path});
  return IsUsableCueFile(source.Path) ? QString()
                                      : str::Format(str::_err_s_NoOptF_File, {source.Path});
}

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
    QStringList entries = ListCueSheets(source.Path);
    if (entries.isEmpty()) {
      warn(str::Format(str::_err_s_NoCueFileOnDOptDir, {source.Path}));
      return false;
    }
    std::sort(entries.begin(), entries.end());
    listing.HomeDir = QFileInfo(source.Path).absoluteFilePath();
    listing.Entries = entries;
    return true;
  }
  const QFileInfo file(source.Path);
  listing.HomeDir = file.absolutePath();
  listing.Entries = QStringList{file.fileName()};
  return true;
}
