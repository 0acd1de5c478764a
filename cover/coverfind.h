// Finding a cue sheet's front cover, first hit wins: the file a REM COVER line names; a picture
// beside the cue sheet or its audio file whose name is one of the patterns; the same one level
// down in a "scans", "artwork" or "covers" folder; the front cover embedded in the audio image
// (a FLAC PICTURE block, an APEv2 "Cover Art (Front)" item). A picture that is no JPEG or PNG Qt
// reads is passed over with a note, never embedded.
#pragma once

#include "cover/coverpicture.h"
#include "messages/str.h"

#include <QString>
#include <QStringList>

// The settings that shape the search and the stored picture.
struct TCoverSettings {
  bool UseCoverArt = true;
  int CoverMaxSide = 1000; // 0: keep the picture as it is
  // Names without extension, compared without regard to case; "*" and "?" are wildcards, and
  // the entry CoverAudioNamePattern stands for the audio file's own name.
  QStringList CoverFileNames;
};

// The pattern that stands for the audio file's own name.
inline const QString CoverAudioNamePattern = QStringLiteral("%AudioFile%");
// The pattern list of a setting's text: entries separated by ";", blanks trimmed, empty ones
// dropped.
QStringList SplitCoverFileNames(const QString &text);

struct TCoverSearch {
  QString CueFileName;        // full path
  QStringList AudioFileNames; // full paths, the first audio file first
  QString RemCover;           // the REM COVER value: a path, relative to the cue sheet's folder
};

struct TCoverChoice {
  TCoverPicture Picture; // null when none was found
  QString Source;        // where the picture came from, as the log shows it
  QString SourcePath;    // the file it was read from
  QStringList Skipped;   // one log text per picture passed over
  QString NoneReason;    // why there is none, when Picture is null
};

TCoverChoice FindCoverPicture(const TCoverSearch &search, const TCoverSettings &settings);
