// What a run makes for one track besides its audio: the path of the MP3 file, the ID3 tag put in
// front of the audio, and the log line of each tag frame. The conversion thread and the
// command-line dry run both call these, so a dry run names and tags exactly as a run does.
#pragma once

#include "naming/numbering.h"

#include <QString>
#include <QStringList>
#include <memory>

class TCueSheet;
class TCueTrack;
class TID3Tag;
class TID3TagInfo;
class TSimpleID3TagList;
struct TRunSettings;

// The full path of track's MP3 file in targetDir, from the OutputFileName template and the
// character map; numbered when AddSuffixOnExistFile is set and taken says the name is in use.
// shortened (may be null) tells whether the name was cut to fit the file system's limit.
QString TrackMP3Path(const TRunSettings &settings, const TCueSheet &sheet, const TCueTrack &track,
                     const QString &targetDir, const TPathTaken &taken, bool *shortened = nullptr);

// The ID3 tag of track, shaped by the Tag settings and filled from the batch's global
// definitions (globalList, may be null) and the cue sheet's own.
std::unique_ptr<TID3Tag> MakeTrackID3Tag(const TRunSettings &settings,
                                         const TSimpleID3TagList *globalList,
                                         const TCueSheet &sheet, const TCueTrack &track);

// The log line of one frame: its mark ("@" for a Latin-1 frame), its identifier with the
// description after a period, and its text as the log shows texts.
QString ID3TagFrameLogLine(const TID3TagInfo &frame);

// One line per year frame of tag whose text held no year and went in as it was; they are logged
// whether the frames are or not.
QStringList ID3TagDateKeptLines(const TID3Tag &tag);
