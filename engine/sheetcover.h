// The album's cover picture for one cue sheet, as a run and the dry run find it, log it under the
// sheet's node, put it into every track's tag and copy it into the output folder.
#pragma once

#include "messages/loglinekind.h"

#include "cover/coverfind.h"

#include <QString>
#include <QStringList>
#include <functional>

class TCueSheet;
class TID3Tag;

// The sheet's picture by the search rules; REM COVER from the sheet, the audio files it names.
TCoverChoice FindSheetCover(const TCueSheet &sheet, const TCoverSettings &settings);

// The lines for the cue sheet's node: one per picture passed over, then the chosen picture (with
// its size and bytes) or why there is none.
QStringList CoverLogLines(const TCoverChoice &choice);

// Adds the picture as the front cover (an APIC frame with an empty description); nothing when
// there is none.
void AddCoverFrame(TID3Tag &tag, const TCoverChoice &choice);

// The text of a picture frame's log line: its MIME type and bytes.
QString PictureFrameLogText(const QString &mimeType, qsizetype bytes);

// Copies the chosen picture's original bytes into outputDir as cover.jpg or cover.png; the line
// for the sheet's node. Whatever stands under that name, even what appears there while the copy
// is made, is never replaced; the line then says whether it is the same picture. With plan set
// nothing is written: the line says what a run would do.
TLogLine CopyCoverPicture(const TCoverChoice &choice, const QString &outputDir, bool plan = false);

// The dry run's line for the ReplayGain setting (0 off: empty).
QString ReplayGainPlanLine(int mode);
