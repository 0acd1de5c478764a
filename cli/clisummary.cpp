// The run's summary; see clisummary.h.
#include "cli/clisummary.h"

#include "cli/clicolour.h"
#include "cli/climessagematch.h"
#include "cli/clireceiver.h"
#include "cuesheet/cuetime.h"
#include "engine/notify.h"
#include "log/logtree.h"
#include "messages/format.h"
#include "messages/str.h"
#include "update/updatecounts.h"

#include <QDir>
#include <algorithm>

namespace {

// The first value of the first line under node that fills fmt.
QString LineValue(const TLogNode &node, const QString &fmt) {
  for (int i = 0; i < node.Count(); ++i) {
    if (const auto values = MatchMessage(fmt, node.Item(i)->Text()); values && !values->isEmpty()) {
      return values->first();
    }
  }
  return QString();
}

const TLogNode *InfoNode(const TLogNode &file) {
  for (int i = 0; i < file.Count(); ++i) {
    if (file.Item(i)->Data() == 0) {
      return file.Item(i);
    }
  }
  return nullptr;
}

// The directory MakeOutputDir gave: the one it made, else the one it found and used.
QString OutputDirOf(const TLogNode &info) {
  const QString created = LineValue(info, str::_log_s_CreateDirectory);
  if (!created.isEmpty()) {
    return created;
  }
  bool named = false;
  QString dirName;
  for (int i = 0; i < info.Count() && !named; ++i) {
    if (const auto values = MatchMessage(str::_log_s_OutputDirectory, info.Item(i)->Text())) {
      named = true;
      dirName = values->value(0);
    }
  }
  const QString home = LineValue(info, str::_log_s_OutputHomeDirectory);
  if (!named || home.isEmpty()) {
    return QString();
  }
  return dirName.isEmpty() ? home : home + QDir::separator() + dirName;
}

// A line under the track says its audio differs from the rip log's values.
bool DiffersFromRipLog(const TLogNode &track) {
  for (int i = 0; i < track.Count(); ++i) {
    const QString &text = track.Item(i)->Text();
    if (MatchMessage(str::_log_dd_TrackArNG, text) ||
        MatchMessage(str::_log_dd_TrackCopyCrcNG, text)) {
      return true;
    }
  }
  return false;
}

bool HasLine(const TLogNode &track, const QString &text) {
  for (int i = 0; i < track.Count(); ++i) {
    if (track.Item(i)->Text() == text) {
      return true;
    }
  }
  return false;
}

// The update counts line of a sheet's information node.
void ReadUpdateCounts(const TLogNode &info, TCueSummary &cue) {
  for (int i = 0; i < info.Count(); ++i) {
    if (const auto counts = ParseUpdateCountsLine(info.Item(i)->Text())) {
      cue.Update = true;
      cue.Kept = counts->Kept;
      cue.Converted = counts->Made;
      cue.Replaced = counts->Replaced;
    }
  }
}

QString TrackList(const QList<int> &tracks) {
  QStringList numbers;
  for (int n : tracks) {
    numbers.append(str::Format(QStringLiteral("%02d"), {n}));
  }
  return numbers.join(QStringLiteral(", "));
}

} // namespace

int TCueSummary::NotDone() const {
  return TrackCount < 0
             ? 0
             : std::max<int>(0, TrackCount - Made.size() - Failed.size() - Broken.size());
}

bool TCueSummary::BrokenOff() const {
  return State == FileStateConverted && TrackCount >= 0 && Failed.isEmpty() && !Broken.isEmpty();
}

bool TCueSummary::Succeeded() const {
  return State == FileStateConverted && TrackCount >= 0 && Failed.isEmpty() &&
         Made.size() == TrackCount;
}

QList<TCueSummary> SummariseRun(const TCliReceiver &receiver) {
  QList<TCueSummary> cues;
  for (int i = 0; i < receiver.Tree.Count(); ++i) {
    const TLogNode &file = *receiver.Tree.Item(i);
    TCueSummary cue;
    cue.Entry = file.Text();
    cue.State = file.StateIndex();
    if (const TLogNode *info = InfoNode(file)) {
      cue.OutputDir = OutputDirOf(*info);
      // A mismatch names the rip log's value too, in a line of its own form.
      for (const QString &fmt :
           {str::_log_sds_CueFileInfoCRC_Check, str::_log_sXXs_CueFileInfoCRC_Mismatch,
            str::_log_ss_CueFileInfoCRC_NotApplicable}) {
        if (const QString crc = LineValue(*info, fmt); !crc.isEmpty()) {
          cue.CrcVerdict = crc;
        }
      }
      for (int j = 0; j < info->Count(); ++j) {
        if (IsErrorMessage(info->Item(j)->Text())) {
          cue.Errors.append(info->Item(j)->Text());
        }
      }
      ReadUpdateCounts(*info, cue);
    }
    // A track kept by an update run counts as done, but no audio of it was converted.
    QList<int> kept;
    for (int j = 0; j < file.Count(); ++j) {
      if (file.Item(j)->Data() > 0 && HasLine(*file.Item(j), str::_log_UpdateSkip)) {
        kept.append(file.Item(j)->Data());
      }
    }
    if (const TCliReceiver::TFileResult *result = receiver.FileResult(&file)) {
      cue.TrackCount = result->TrackCount;
      cue.Made = result->Succeeded.values();
      cue.Failed = result->Failed.values();
      cue.Broken = result->Broken.values();
      std::sort(cue.Made.begin(), cue.Made.end());
      std::sort(cue.Failed.begin(), cue.Failed.end());
      std::sort(cue.Broken.begin(), cue.Broken.end());
      for (int n : cue.Made) {
        if (n >= 1 && n <= result->TrackFrames.size() && !kept.contains(n)) {
          cue.AudioSeconds += SamplesToSeconds(result->TrackFrames.at(n - 1), result->SampleRate);
        }
      }
    }
    for (int j = 0; j < file.Count(); ++j) {
      const TLogNode &track = *file.Item(j);
      if (cue.Failed.contains(track.Data()) && HasLine(track, str::_log_Lame_StdErr)) {
        cue.FailedWithEncoderOutput = true;
      }
      if (track.Data() > 0 && DiffersFromRipLog(track)) {
        cue.TrackMismatches.append(track.Data());
      }
    }
    cues.append(cue);
  }
  return cues;
}

QString SecondsText(double seconds) {
  return QString::number(seconds, 'f', 1);
}

QString RunSummaryText(const QList<TCueSummary> &cues, double wallSeconds, bool colour,
                       TCliVerbosity verbosity) {
  QStringList lines{str::_msg_CliSummaryHeader};
  int failedCues = 0, made = 0, failed = 0, broken = 0, notDone = 0;
  int kept = 0, converted = 0, replaced = 0;
  bool update = false;
  double audio = 0;
  bool encoderOutputHidden = false;
  for (const TCueSummary &cue : cues) {
    made += cue.Made.size();
    failed += cue.Failed.size();
    broken += cue.Broken.size();
    notDone += cue.NotDone();
    audio += cue.AudioSeconds;
    update |= cue.Update;
    kept += cue.Kept;
    converted += cue.Converted;
    replaced += cue.Replaced;
    if (!cue.Succeeded() && !cue.BrokenOff()) {
      ++failedCues;
    }
    QString head = str::Format(QStringLiteral("[%s] "), {cue.Entry});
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
                                 colour && cue.CrcVerdict == str::_log_CueFileInfoCRC_CheckNG));
    }
    if (!cue.TrackMismatches.isEmpty()) {
      parts.append(FailureColour(
          str::Format(str::_fmt_s_CliTrackMismatch, {TrackList(cue.TrackMismatches)}), colour));
    }
    if (cue.State == FileStateError || cue.TrackCount < 0) {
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
    encoderOutputHidden |= cue.FailedWithEncoderOutput && verbosity != TCliVerbosity::Verbose;
  }
  QString cueTotal =
      str::Format(str::_fmt_dd_CliTotalCues, {static_cast<int>(cues.size()), failedCues});
  QString totals =
      str::Format(str::_fmt_sddd_CliTotals,
                  {FailureColour(cueTotal, colour && failedCues > 0), made, failed, notDone});
  if (broken > 0) {
    totals += QStringLiteral(" / ") + str::Format(str::_fmt_d_RunBrokenTracks, {broken});
  }
  lines.append(totals);
  if (update) {
    lines.append(str::Format(str::_fmt_ddd_UpdateTotals, {kept, converted, replaced}));
  }
  const QString factor =
      wallSeconds > 0.0 ? QString::number(audio / wallSeconds, 'f', 1) : QStringLiteral("-");
  lines.append(
      str::Format(str::_fmt_sss_CliSpeed, {SecondsText(audio), SecondsText(wallSeconds), factor}));
  if (encoderOutputHidden) {
    lines.append(str::_msg_CliEncoderOutputHint);
  }
  return lines.join(u'\n');
}

void PrintRunSummary(const TCliReceiver &receiver, double wallSeconds, std::FILE *out) {
  const QString text =
      RunSummaryText(SummariseRun(receiver), wallSeconds, UseColour(out), receiver.Verbosity());
  std::fprintf(out, "\n%s\n", text.toUtf8().constData());
  std::fflush(out);
}
