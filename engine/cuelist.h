// The cue sheets a front end lists from a directory tree or a single file, the way the main
// window's /D and /F options and its directory choice list them.
#pragma once

#include <QString>
#include <QStringList>

// The cue sheets under home + relativeDir, as paths relative to home: first the ".cue" files
// (extension compared without regard to case) of the directory in the order the listing gives,
// then the images there that keep their sheet inside and that no .cue file of the directory
// names, then those of each sub-directory in turn. Symbolic links to directories are followed, but
// every real directory is listed once, under the first path that reaches it without a link if
// there is one, so a link back up the tree neither repeats cue sheets nor loops. Callers sort
// the result (SortCueEntries) when they are done.
QStringList ListCueSheets(const QString &home, const QString &relativeDir = QString());

// Whether a /F file can be listed: an existing file whose extension is ".cue" exactly, or an image
// that keeps its sheet inside.
bool IsUsableCueFile(const QString &path);

// Whether path is an image (.flac, .wv, .ape) that keeps its cue sheet inside.
bool HasEmbeddedCueSheet(const QString &path);
// The order in which a person expects names: letters without regard to case, runs of digits
// by their value ("Disc 2" before "Disc 10"); names equal so far keep a fixed order.
bool NaturalLess(const QString &a, const QString &b);
// Sorts entries by NaturalLess and drops repeated ones.
void SortCueEntries(QStringList &entries);
