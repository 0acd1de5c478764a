// The cue sheets a front end lists from a directory tree or a single file, the way the main
// window's /D and /F options and its directory choice list them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Told of a file the listing passes over: its path relative to home and why (a message of its
// own, _err_ss_CueListPassedOver).
using TCueListPassedOver = std::function<void(const QString &message)>;

// The cue sheets under home + relativeDir, as paths relative to home: first the ".cue" files
// (extension compared without regard to case) of the directory in the order the listing gives,
// then the images there that keep their sheet inside and that no .cue file of the directory
// names, then those of each sub-directory in turn. Symbolic links to directories are followed, but
// every real directory is listed once, under the first path that reaches it without a link if
// there is one, so a link back up the tree neither repeats cue sheets nor loops. A .cue file or
// an image that is no regular file once links are followed (a link to a device or a FIFO, a link
// that leads nowhere) is never opened for reading and is passed over, passedOver told why.
// Callers sort the result (SortCueEntries) when they are done.
QStringList ListCueSheets(const QString &home, const QString &relativeDir = QString(),
                          const TCueListPassedOver &passedOver = {});

// Whether a /F file can be listed: an existing file whose extension is ".cue" exactly, or an image
// that keeps its sheet inside.
bool IsUsableCueFile(const QString &path);

// Whether path is an image (.flac, .wv, .ape) that keeps its cue sheet inside.
bool HasEmbeddedCueSheet(const QString &path);

// The .cue file beside the image (.flac, .wv, .ape) at imagePath that names it (the first in
// NaturalLess order when several do), or an empty text when none does or imagePath is no image.
// Such a file is the image's sheet wherever the image is listed, whether or not the image keeps one
// inside.
QString CueFileNamingImage(const QString &imagePath);

// For a .cue file that names an image keeping a sheet of its own, the log line of the sheet's
// node that says which sheet is read and which is passed over (_log_ss_CueSheetChosen); empty
// for any other sheet.
QString CueSheetChoiceNote(const QString &cuePath);
// The order in which a person expects names: letters without regard to case, runs of digits
// by their value ("Disc 2" before "Disc 10"); names equal so far keep a fixed order.
bool NaturalLess(const QString &a, const QString &b);
// Sorts entries by NaturalLess and drops repeated ones.
void SortCueEntries(QStringList &entries);
