// Numbered names for outputs that exist already: Album(1), Album(2), ... for directories and
// 01 Title(1).mp3, ... for files.
#pragma once

#include <QString>
#include <functional>

// True when anything (file, directory, link) is at path.
bool PathIsTaken(const QString &path);

// The first of base + "(n)" + extension, n = 1, 2, 3, ..., at which nothing exists.
QString FirstFreeNumberedPath(const QString &base, const QString &extension);

// Whether a path is taken: PathIsTaken for a run, which looks at the file system; a dry run also
// counts what the run would have made by then.
using TPathTaken = std::function<bool(const QString &path)>;

// FirstFreeNumberedPath with taken deciding which names are in use.
QString FirstFreeNumberedPath(const QString &base, const QString &extension,
                              const TPathTaken &taken);
