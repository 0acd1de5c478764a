// Names that the file system takes: a file or directory name component may hold at most
// MaxNameBytes bytes in the file system's encoding. Longer names (about 85 kana) are shortened at
// their end, on a character boundary, so that a long title costs a few characters of the file
// name instead of the whole track.
#pragma once

#include <QString>

inline constexpr int MaxNameBytes = 255;

// The bytes of name as the file system stores it.
int NameBytes(const QString &name);

// stem + suffix when that fits MaxNameBytes; otherwise stem cut at its end so that it does. The
// cut never splits a character: a surrogate pair or a letter with its combining marks stays whole
// or goes whole. suffix (an extension, a "(n)" number) is always kept.
QString FitName(const QString &stem, const QString &suffix);
