// Numbered names for existing outputs; see numbering.h.
#include "naming/numbering.h"

#include "messages/format.h"
#include "messages/str.h"
#include "naming/namelength.h"

#include <QFileInfo>

bool PathIsTaken(const QString &path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink(); // a dangling link still holds the name
}

QString FirstFreeNumberedName(const QString &dir, const QString &stem, const QString &extension,
                              const TPathTaken &taken) {
  for (int n = 1;; ++n) {
    const QString number = str::Format(str::_fmt_sd_NumberedName, {QString(), n});
    const QString candidate = dir + FitName(stem, number + extension);
    if (!taken(candidate))
      return candidate;
  }
}
