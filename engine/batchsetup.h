// What the batch thread works out before it converts a cue sheet: the batch's tag definitions
// and coordinator rules, which reports of the cue-sheet reader are logged and where, and the
// name of the cue sheet's output directory. The batch thread and the command-line dry run both
// call these.
#pragma once

#include "engine/runsettings.h"
#include "messages/loglinekind.h"

#include <QString>
#include <memory>

class TACCList;
class TCueSheet;
class TSimpleID3TagList;

// The settings-level ID3 tag definitions of a batch; null when UseTagInfo is off or TagList is
// empty.
std::unique_ptr<TSimpleID3TagList> ReadBatchID3TagList();

// The coordinator rules of a batch (entries that do not parse or name an undefined level are
// left out); null when UseACC is off or ACCInfo is empty.
std::unique_ptr<TACCList> ReadBatchACCList();

// How many tracks may be in work at once for a ParallelTracks value: the value itself (at most
// 99), or for 0 (and nonsense below it) twice the processors plus one: more encoders than
// processors let the scheduler fill the processors to the end of the album, when the long tracks
// finish last.
int ParallelTrackPlaces(int value);

// Where a report of the reader goes: kinds 1 to 4 as "name : value" under the category kind + 1,
// any other kind (a fault or a note) as name directly under the track node.
struct TCueReportLine {
  int Category = 0;
  QString Text;
  TLogLineKind Kind = TLogLineKind::Info;
};
TCueReportLine CueReportLine(int kind, const QString &name, const QString &value);

// The output directory name of a cue sheet, relative to the output home (the Output settings
// applied to relativeDir, the cue file's directory relative to the input home). shortened (may be
// null) tells whether a component was cut to fit the file system's name limit.
QString CueOutputDirName(const QString &relativeDir, const TCueSheet &sheet,
                         const TRunSettings &settings, bool *shortened = nullptr);
