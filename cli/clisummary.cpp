// The run's summary; see clisummary.h.
#include "cli/clisummary.h"

#include "cli/clicolour.h"
#include "cli/clireceiver.h"
#include "engine/notify.h"
#include "log/logtree.h"
#include "messages/format.h"
#include "messages/str.h"

namespace {

// Two digits each: {3, 12} gives "03, 12".
QString TrackList(const QList<int> &tracks) {
  QStringList numbers;
  for (int n : tracks) {
    numbers.append(str::Format(QStringLiteral("%02d"), {n}));
  }
  return numbers.join(QStringLiteral(", "));
}

} // namespace

// One decimal place: 7.46 gives "7.5" and 12 gives "12.0".
QString SecondsText(double seconds) {
  return QString::number(seconds, 'f', 1);
}

// Starts with a header. Each cue sheet gets a status line; sheets that reached an end also get an
// output-folder line and, when they did not succeed, their errors. Then come the totals, the
// update totals, the speed and, if needed, a hint about hidden encoder output.
QString RunSummaryText(const QList<TCueSummary> &cues, double wallSeconds, bool colour,
                       TCliVerbosity verbosity) {
  QStringList lines{str::_msg_CliSummaryHeader};
  bool encoderOutputHidden = false;
  for (const TCueSummary &cue : cues) {
    QString head = str::Format(QStringLiteral("[%s] "), {cue.Entry});
    // Missing and unvisited sheets get only a status line, without counts or an output folder.
    if (cue.State == FileStateMissing) {
      lines.append(head + FailureColour(str::_txt_CliCueMissing, colour));
      continue;
    }
    if (cue.State != FileStateConverted && cue.State != FileStateError) {
      lines.append(head + FailureColour(str::_txt_CliCueNotVisited, colour));
      continue;
    }
    QStringList parts;
    parts.append(str::Format(str::_fmt_d_CliMade, {static_cast<int>(cue.Made.size())}));
    QString failedPart = str::Format(str::_fmt_d_CliFailed, {static_cast<int>(cue.Failed.size())});
    if (!cue.Failed.isEmpty()) {
      failedPart += str::Format(str::_fmt_s_CliFailedTracks, {TrackList(cue.Failed)});
    }
    // The failed count is coloured only when some track failed.
    parts.append(FailureColour(failedPart, colour && !cue.Failed.isEmpty()));
    if (!cue.Broken.isEmpty()) {
      parts.append(str::Format(str::_fmt_ds_CliBrokenTracks,
                               {static_cast<int>(cue.Broken.size()), TrackList(cue.Broken)}));
    }
    parts.append(FailureColour(str::Format(str::_fmt_d_CliNotDone, {cue.NotDone()}),
                               colour && cue.NotDone() > 0));
    if (cue.Update) {
      parts.append(
          str::Format(str::_fmt_ddd_CliUpdateCounts, {cue.Kept, cue.Converted, cue.Replaced}));
    }
    if (!cue.CrcVerdict.isEmpty()) {
      parts.append(FailureColour(str::Format(str::_fmt_s_CliCrcVerdict, {cue.CrcVerdict}),
                                 colour && cue.CrcMismatch));
    }
    if (!cue.TrackMismatches.isEmpty()) {
      parts.append(FailureColour(
          str::Format(str::_fmt_s_CliTrackMismatch, {TrackList(cue.TrackMismatches)}), colour));
    }
    // A sheet passed by is noted as such instead of being tagged as an error.
    if (cue.PassedBy) {
      parts.append(str::_txt_CliCuePassedBy);
    } else if (cue.State == FileStateError || cue.TrackCount < 0) {
      parts.append(FailureColour(str::_txt_CliCueError, colour));
    }
    lines.append(head + parts.join(QStringLiteral(" / ")));
    lines.append(QStringLiteral("    ") +
                 (cue.OutputDir.isEmpty()
                      ? str::_txt_CliNoOutputDir
                      : str::Format(str::_fmt_s_CliOutputDir, {cue.OutputDir})));
    if (!cue.Succeeded()) {
      for (const QString &error : cue.Errors) {
        lines.append(QStringLiteral("    ") +
                     FailureColour(str::Format(str::_fmt_s_CliErrorLine, {error}), colour));
      }
    }
    // The hint is added once when any sheet failed with encoder output outside verbose mode.
    encoderOutputHidden |= cue.FailedWithEncoderOutput && verbosity != TCliVerbosity::Verbose;
  }
  const TRunTotals run = RunTotals(cues);
  QString cueTotal = str::Format(str::_fmt_dd_CliTotalCues, {run.Cues, run.FailedCues});
  QString totals =
      str::Format(str::_fmt_sddd_CliTotals, {FailureColour(cueTotal, colour && run.FailedCues > 0),
                                             run.Made, run.Failed, run.NotDone});
  if (run.Broken > 0) {
    totals += QStringLiteral(" / ") + str::Format(str::_fmt_d_RunBrokenTracks, {run.Broken});
  }
  lines.append(totals);
  if (run.Update) {
    lines.append(str::Format(str::_fmt_ddd_UpdateTotals, {run.Kept, run.Converted, run.Replaced}));
  }
  // The factor is audio time over wall time: 600 s of audio in 120 s gives "5.0". A wall time of 0
  // prints "-" instead of dividing.
  const QString factor = wallSeconds > 0.0 ? QString::number(run.AudioSeconds / wallSeconds, 'f', 1)
                                           : QStringLiteral("-");
  lines.append(str::Format(str::_fmt_sss_CliSpeed,
                           {SecondsText(run.AudioSeconds), SecondsText(wallSeconds), factor}));
  if (encoderOutputHidden) {
    lines.append(str::_msg_CliEncoderOutputHint);
  }
  return lines.join(u'\n');
}

// Colour is used only when UseColour accepts out. A blank line separates the summary from the log
// above it.
void PrintRunSummary(const TCliReceiver &receiver, double wallSeconds, std::FILE *out) {
  const QString text = RunSummaryText(SummariseRun(receiver.Tree, receiver), wallSeconds,
                                      UseColour(out), receiver.Verbosity());
  std::fprintf(out, "\n%s\n", text.toUtf8().constData());
  std::fflush(out);
}
