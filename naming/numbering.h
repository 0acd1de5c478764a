// Numbered names for outputs that exist already: Album(1), Album(2), ... for directories and
// 01 Title(1).mp3, ... for files.
#pragma once

#include <QString>
#include <functional>

// True when anything (file, directory, link) is at path.
bool PathIsTaken(const QString &path);

// Whether a path is taken: PathIsTaken for a run, which looks at the file system; a dry run also
// counts what the run would have made by then.
using TPathTaken = std::function<bool(const QString &path)>;

// The first of dir + name + "(n)" + extension, n = 1, 2, 3, ..., that taken does not hold, where
// name is stem shortened as far as the file system's name limit needs (FitName). dir ends in a
// separator.
QString FirstFreeNumberedName(const QString &dir, const QString &stem, const QString &extension,
                              const TPathTaken &taken = PathIsTaken);
