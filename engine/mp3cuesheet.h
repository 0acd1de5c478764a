// A cue sheet for the MP3 files of a sheet: written beside them after the sheet's last track,
// one FILE … MP3 line per track with its titles, so that a player or a burner can take the album
// as one. Its first line marks it as this program's, which is how a later run knows the file
// under that name is one it may write over; any other file of that name is left alone.
#pragma once

#include "messages/loglinekind.h"

#include <QString>
#include <QStringList>

class TCueSheet;

// The first line of every sheet this program writes.
extern const QString Mp3CueSheetMark;

// The name of the sheet for the MP3 files of sheet: the source's base name with ".cue".
QString Mp3CueSheetFileName(const TCueSheet &sheet);
// The text of the sheet: the album's performer, title, genre and date, then one FILE line per
// track (trackFiles: each track's file name relative to the output folder, in track order) with
// the track's number as written, its title, performer and songwriter, and INDEX 01 00:00:00. A
// hidden first track's file (numbered 00) is not named: no track of a sheet is numbered 00.
// A double quote inside a value becomes a single one, as the format has no escape for it.
QString Mp3CueSheetText(const TCueSheet &sheet, const QStringList &trackFiles);
// Writes the sheet into outputDir, never over a file of that name that does not start with the
// mark; returns the log line that says what happened (an error when it failed). With plan,
// writes nothing and returns the line a run would give, as far as it can be told beforehand.
TLogLine WriteMp3CueSheet(const TCueSheet &sheet, const QString &outputDir,
                          const QStringList &trackFiles, bool plan = false);
