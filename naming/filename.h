// Track file names: the file name template expanded for one track, made safe for the file
// system by the character map, and the full path of a track's MP3 file, numbered when a file of
// that name exists and the user asked for it.
#pragma once

#include "macros/resolve.h"
#include "naming/numbering.h"

#include <QString>

// The settings a track file name is made from, read by the caller under the settings read lock.
struct TFileNameSettings {
  QString OutputFileName;           // the file name template
  QString CharMap;                  // nine replacement characters
  bool AddSuffixOnExistFile = true; // number a file name that is already taken
};

// The file name (no directory) of one track, ending in ".mp3": the template expanded with
// undefined macros as empty texts; when that fails or gives nothing, the default template
// "%TrackNo,,,02% %Title%" instead, and the two-digit track number when that fails or gives
// nothing too (a user who undefined Title); when the template holds no reference (the expansion
// equals it), the template, a blank and the two-digit track number, so tracks do not share one
// name. The character map is applied last, so the name never holds a path separator.
QString MakeTrackFileName(const QString &tmpl, const TMacroScope &scope, int trackNo,
                          const QString &charMap);

// The full path of a track's MP3 file in targetDir. When addSuffixOnExistFile is set and the
// name is taken, the first free name with "(1)", "(2)", ... before ".mp3" (the way output
// directories are numbered); otherwise the name as it is, and an existing file is replaced. A
// name too long for the file system is shortened before ".mp3" and its number (FitName);
// shortened (may be null) tells whether that happened.
QString MakeMP3Path(const QString &targetDir, const QString &fileName, bool addSuffixOnExistFile,
                    bool *shortened = nullptr);
// MakeMP3Path with taken deciding which names are in use (a dry run counts the files it plans).
QString MakeMP3Path(const QString &targetDir, const QString &fileName, bool addSuffixOnExistFile,
                    const TPathTaken &taken, bool *shortened = nullptr);
