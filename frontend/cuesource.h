// The cue sheets a front end starts with: the directory of a /D option or the file of a /F
// option, whichever of the two is the first valid one, listed relative to the input home.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A /D directory or a /F file as the command line gave it.
struct TCueSource {
  bool IsDir = false;
  QString Path;
};

// What a source lists: the input home directory (absolute) and the cue sheets as paths relative
// to it, in the order a person expects (SortCueEntries).
struct TCueListing {
  QString HomeDir;
  QStringList Entries;
};

using TWarn = std::function<void(const QString &message)>;

// The warning for a source that cannot be used (_err_s_NoOptD_Dir for a directory that does not
// exist, _err_s_NoOptF_File for a file that does not exist or whose extension is not ".cue"
// exactly), or an empty text when it can.
QString CueSourceWarning(const TCueSource &source);

// The first usable source of sources, in order; every unusable one before it is warned about.
// False when none is usable.
bool FirstUsableCueSource(const QList<TCueSource> &sources, const TWarn &warn, TCueSource &chosen);

// A single cue file listed the way dropping it on the main window lists it: the input home is
// the directory above the one that holds the file and the entry is that directory's name, a
// separator and the file name, so the output directory is named after the album's folder. A
// file whose directory is the file system's root has the root as its home and its bare name as
// the entry. An image that a .cue file beside it names is listed as that .cue file
// (CueFileNamingImage), as a folder listing lists it.
TCueListing ListCueFile(const QString &path);

// Lists a usable source: a directory tree as the main window's /D lists it, a file as
// ListCueFile does (/F and --file as a dropped file). Every file the directory's listing passes
// over is warned about (_err_ss_CueListPassedOver). A directory without cue sheets is warned
// about (_err_s_NoCueFileOnDOptDir) and gives false; listing stops there, since the first usable
// source has been taken.
bool ListCueSource(const TCueSource &source, const TWarn &warn, TCueListing &listing);
