// The encoder command line of one track: the options chosen for it (the cue sheet's Compression
// option, else the compression coordinator, else the current settings) and the command that runs
// LAME with them. The conversion thread and the command-line dry run both call these, so a dry
// run shows exactly what a run starts.
#pragma once

#include "messages/loglinekind.h"

#include <QString>
#include <functional>
#include <optional>

class TACCList;
struct TRunSettings;
class TCueSheet;
class TCueTrack;

// Receives a log line for a track (category 0).
using TTrackLog = std::function<void(int trackNo, const TLogLine &line)>;

// The encoder options of track: the value of its "Compression" option (else the album's) as a
// compression level, else the coordinator's level when UseACC is on and accList is given, else
// the current options. Logs which level an option or the coordinator chose, and an option that
// names an undefined level.
QString ChooseEncoderOptions(const TRunSettings &settings, const TCueSheet &sheet,
                             const TCueTrack &track, const TACCList *accList, const TTrackLog &log);

// "LamePath" options - "outputPath", LamePath and outputPath quoted; none when LamePath is empty
// or not a file, or track or sheet is missing. Logs the options when LogCmdLine is on.
std::optional<QString> BuildEncoderCommandLine(const TRunSettings &settings, const TCueSheet *sheet,
                                               const TCueTrack *track, const TACCList *accList,
                                               const QString &outputPath, const TTrackLog &log);
