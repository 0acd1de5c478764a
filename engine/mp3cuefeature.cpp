// The cue sheet for the MP3 files as a feature of the sheet's run.
#include "engine/mp3cuefeature.h"

#include "cuesheet/cuesheet.h"
#include "engine/canceltoken.h"
#include "engine/mp3cuesheet.h"
#include "engine/runsettings.h"
#include "engine/sheetreports.h"
#include "engine/trackjob.h"
#include "messages/str.h"

#include <QDir>

// Nothing is written when the setting is off or a break came. A job with an empty FilePath made no
// file, so the relative names are gathered in job order and compared with the sheet's track count
// before anything is written.
void TMp3CueFeature::AfterTracks(const TStartedJobs &jobs) {
  if (!context_.Settings.WriteMP3CueSheet || context_.Cancel.IsBroken()) {
    return;
  }
  QStringList files;
  const QDir target(context_.TargetDir);
  for (const TTrackJob *job : jobs) {
    if (!job->FilePath().isEmpty()) {
      files << target.relativeFilePath(job->FilePath());
    }
  }
  // For example, with 12 tracks and one failed, there are 11 names against a Count of 12, so only
  // the info line is logged.
  if (files.size() != context_.Sheet.Count()) {
    context_.Reports.LogInfo(0, str::_log_Mp3CueNotAllMade);
    return;
  }
  context_.Reports.LogLine(0, WriteMp3CueSheet(context_.Sheet, context_.TargetDir, files));
}
