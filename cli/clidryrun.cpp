// The dry run; see clidryrun.h.
#include "cli/clidryrun.h"

#include "cli/clicolour.h"
#include "cli/clireceiver.h"
#include "cli/clirun.h"
#include "cli/clisummary.h"
#include "coordinator/acclist.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/trackaudio.h"
#include "engine/batchsetup.h"
#include "engine/cuelist.h"
#include "engine/encodercmd.h"
#include "engine/mp3cuesheet.h"
#include "engine/runsettings.h"
#include "engine/sheetcover.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "engine/trackverify.h"
#include "engine/updatelock.h"
#include "engine/updatemode.h"
#include "id3/id3tag.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/globaltaglist.h"
#include "naming/numbering.h"
#include "naming/outputdir.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

namespace {

// QFileInfo gives "." for an entry with no directory part, so "a.cue" yields an empty relative
// directory, while "x/y/a.cue" yields "x/y".
QString RelativeDirOf(const QString &entry) {
  const QString dir = QFileInfo(entry).path();
  return dir == QLatin1String(".") ? QString() : dir;
}

} // namespace

TCliDryRun::TCliDryRun(TCliReceiver &receiver, TWaveStreamManager &manager,
                       const QString &inputHome, const QString &outputHome,
                       const QStringList &entries)
    : receiver_(receiver), manager_(manager), inputHome_(inputHome), outputHome_(outputHome),
      entries_(entries) {}

// Entries are planned in list order, and plannedDirs_ and plannedFiles_ carry over from one entry
// to the next, so a later sheet sees an earlier one's output as taken. Every entry appends a
// record, even a failed one, and a single failure makes the result 1.
int TCliDryRun::Execute() {
  bool allGood = true;
  for (const QString &entry : entries_) {
    TDryRunCue cue;
    cue.Entry = entry;
    PlanCueSheet(entry, cue);
    allGood &= !cue.Failed;
    cues_.append(cue);
  }
  return allGood ? 0 : 1;
}

void TCliDryRun::PlanCueSheet(const QString &entry, TDryRunCue &cue) {
  // Each entry gets its own node in the receiver's tree, and the log lambda attaches every line to
  // that node with the Info kind unless a kind is given.
  TLogNode *node = receiver_.Tree.AddFile(entry);
  auto log = [&](int trackNo, int category, const QString &text,
                 TLogLineKind kind = TLogLineKind::Info) {
    return receiver_.AddLog(node, trackNo, category, text, kind);
  };
  const QString cuePath = QDir(inputHome_).filePath(entry);
  // A missing cue sheet is marked missing and failed with nothing logged, so its OutputDir stays
  // empty.
  if (!QFileInfo(cuePath).isFile()) {
    receiver_.SetFileState(node, FileStateMissing);
    cue.Failed = true;
    return;
  }
  receiver_.SetFileState(node, FileStateConverting);
  // What the run would have made by now counts as taken, so numbering comes out as it would.
  const TPathTaken taken = [this](const QString &path) {
    return plannedDirs_.contains(path) || plannedFiles_.contains(path) || PathIsTaken(path);
  };
  try {
    QString outputHome = outputHome_;
    // Trailing slashes and backslashes are stripped but a lone one is kept: "/music//" becomes
    // "/music", and "/" stays "/".
    while (outputHome.size() > 1 && (outputHome.endsWith(u'/') || outputHome.endsWith(u'\\'))) {
      outputHome.chop(1);
    }
    log(0, 0, str::Format(str::_log_s_OutputHomeDirectory, {outputHome}));
    const TRunSettings settings = ReadRunSettings(Settings());
    TCueSheet sheet(&manager_);
    sheet.OnMessage = [&](TCueSheet &, int trackNo, int kind, const QString &name,
                          const QString &value) {
      const TCueReportLine line = CueReportLine(kind, name, value);
      log(trackNo, line.Category, line.Text, line.Kind);
    };
    sheet.MessageKinds = settings.CueMessageKinds;
    if (const QString choice = CueSheetChoiceNote(cuePath); !choice.isEmpty())
      log(0, 0, choice);
    sheet.LoadFromFile(cuePath);

    const QString dirName = CueOutputDirName(RelativeDirOf(entry), sheet, settings);
    log(0, 0, str::Format(str::_log_s_OutputDirectory, {dirName}));
    const bool update = settings.UpdateMode;
    cue.Update = update;
    // Update mode looks in the unnumbered directory and under the unnumbered names.
    const TPathTaken nothingTaken = [](const QString &) { return false; };
    // In update mode no suffix is added to an existing directory, so the plan looks in the
    // unnumbered one.
    const QString outDir =
        OutputDirPath(outputHome, dirName, !update && settings.AddSuffixOnExistDir, taken);
    // A directory that neither exists nor is already planned is an error when some other path
    // already holds its name. Otherwise it is recorded once, so a second sheet using the same
    // directory logs no second creation.
    if (!QFileInfo(outDir).isDir() && !plannedDirs_.contains(outDir)) {
      if (PathIsTaken(outDir)) {
        throw TError(str::Format(str::_err_s_MakeCreateDirError, {outDir}));
      }
      plannedDirs_.append(outDir);
      log(0, 0, str::Format(str::_log_s_CreateDirectory, {outDir}));
    }
    cue.OutputDir = outDir;
    // A claimed folder ends the sheet as converted with no tracks planned, so Files and Kept stay
    // empty.
    if (update && UpdateFolderClaimed(outDir)) {
      // The run would pass it by now, and its files are another run's to examine and make.
      log(0, 0, str::Format(str::_log_s_UpdateSheetPassedBy, {outDir}));
      cue.Claimed = true;
      receiver_.SetFileState(node, FileStateConverted);
      return;
    }

    log(0, 0, str::Format(str::_log_s_WaveFileName, {sheet.AudioFileTitle()}));
    log(0, 0, str::Format(str::_log_s_WaveFormat, {CueSheetFormatText(sheet)}));
    // Every file of the sheet, as the run opens them before its first track.
    TTrackInput::CheckReadable(manager_, SheetAudioFiles(sheet));
    const bool tagging = settings.UseTagInfo;
    // Which log and which of its values each track would be checked against; the tracks' lines
    // follow each track's own.
    QMap<int, QStringList> checkLines;
    // A failure in planning the verification is only logged as an error; the tracks are still
    // planned and the cue is not marked failed.
    try {
      PlanTrackVerify(sheet, settings.CheckTrackCRC, settings.CRCCaption,
                      [&](int trackNo, const QString &text) {
                        // Sheet-level lines (track 0) are logged at once, while a track's lines
                        // wait in checkLines until after that track's own lines are logged.
                        if (trackNo == 0) {
                          log(0, 0, text);
                        } else {
                          checkLines[trackNo].append(text);
                        }
                      });
    } catch (const TError &e) {
      log(0, 0, e.Message, TLogLineKind::Error);
    }
    // The cover picture and ReplayGain, as the run logs them under the sheet's node.
    const TCoverChoice cover = tagging ? FindSheetCover(sheet, settings.Cover) : TCoverChoice();
    int replayGain = 0;
    bool copyCover = false;
    if (tagging) {
      for (const QString &line : CoverLogLines(cover)) {
        log(0, 0, line);
      }
      replayGain = static_cast<int>(settings.ReplayGain);
      copyCover = settings.CopyCoverArt;
    }
    if (copyCover && !cover.Picture.IsNull()) {
      const TLogLine copy = CopyCoverPicture(cover, outDir, true);
      log(0, 0, copy.Text, copy.Kind);
    }
    const QString replayGainLine = ReplayGainPlanLine(replayGain);
    // The ReplayGain line is logged only when ReplayGainPlanLine returns text.
    if (!replayGainLine.isEmpty()) {
      log(0, 0, replayGainLine);
    }
    const std::unique_ptr<TSimpleID3TagList> id3TagList = ReadBatchID3TagList();
    const std::unique_ptr<TACCList> accList = ReadBatchACCList();
    const TSheetUpdate sheetUpdate(sheet, manager_);
    for (int i = 0; i < sheet.Count(); ++i) {
      const TCueTrack &track = sheet.Items(i);
      // n is the 1-based track number used for captions and log lines.
      const int n = i + 1;
      const QString mp3Path =
          TrackMP3Path(settings, sheet, track, outDir, update ? nothingTaken : taken);
      const QString fileName = QFileInfo(mp3Path).fileName();
      if (!fileName.isEmpty()) {
        receiver_.SetTrackCaption(node, n, fileName);
      }
      log(n, 0, str::Format(str::_log_s_MP3FileName, {fileName}));
      if (update) {
        const TUpdatePlan plan =
            sheetUpdate.PlanTrack(settings, i, mp3Path, accList.get(), id3TagList.get(),
                                  SheetUpdateExtras(settings, cover));
        // A kept track is logged with its reason and goes only into Kept. It adds nothing to
        // Files, plannedFiles_ or AudioSeconds.
        if (IsKeep(plan.Verdict)) {
          const TLogHandle skip = log(n, 0, str::_log_UpdateSkip);
          receiver_.AddLogDetail(skip, UpdateReasonText(plan.Verdict));
          cue.Kept.append(mp3Path);
          continue;
        }
        log(n, 0,
            str::Format(ReplacesFile(plan.Verdict) ? str::_log_s_UpdateReplace
                                                   : str::_log_s_UpdateMake,
                        {UpdateReasonText(plan.Verdict)}));
      }
      // With tagging on, the command line names str::_txt_CliTempOutput as its output instead of
      // mp3Path. A missing command line fails the cue, but the loop still plans the remaining
      // tracks.
      const std::optional<QString> commandLine = BuildEncoderCommandLine(
          settings, &sheet, &track, accList.get(), tagging ? str::_txt_CliTempOutput : mp3Path,
          [&](int trackNo, const TLogLine &line) { log(trackNo, 0, line.Text, line.Kind); });
      if (!commandLine) {
        cue.Failed = true;
        continue;
      }
      log(n, 0, str::Format(str::_log_s_CliCommandLine, {*commandLine}));
      if (tagging) {
        const std::unique_ptr<TID3Tag> tag =
            MakeTrackID3Tag(settings, id3TagList.get(), sheet, track);
        // The cover frame is added before the count, so a tag holding only a cover is still
        // logged.
        AddCoverFrame(*tag, cover);
        if (tag->Count() > 0) {
          TLogHandle tagLine = log(n, 0, str::Format(str::_log_d_CreateID3Tag, {tag->Count()}));
          for (int f = 0; f < tag->Count(); ++f) {
            receiver_.AddLogDetail(tagLine, ID3TagFrameLogLine(tag->Frame(f)));
          }
          for (const QString &note : ID3TagDateKeptLines(*tag)) {
            log(n, 0, note);
          }
        }
      }
      for (const QString &line : checkLines.value(n)) {
        log(n, 0, line);
      }
      // Only tracks that reach this point are counted as made, and each adds its frame count
      // converted to seconds at the sheet's sample rate.
      plannedFiles_.append(mp3Path);
      cue.Files.append(mp3Path);
      cue.AudioSeconds +=
          SamplesToSeconds(TrackFrameCount(TrackAudio(sheet, i)), sheet.SampleRate());
    }
    // The cue sheet for the MP3 files, as the run would write it after the tracks.
    if (settings.WriteMP3CueSheet) {
      // If any track had no command line, the cue-sheet line reports that not all files were made
      // instead of planning the write.
      const TLogLine cueSheet = cue.Failed ? TLogLine{str::_log_Mp3CueNotAllMade}
                                           : WriteMp3CueSheet(sheet, outDir, {}, true);
      log(0, 0, cueSheet.Text, cueSheet.Kind);
    }
    receiver_.SetFileState(node, FileStateConverted);
  } catch (const std::exception &e) {
    // A TError supplies its own message; any other exception's what() is decoded as local 8-bit
    // text. Either way the sheet ends in the error state and is marked failed.
    const TError *error = dynamic_cast<const TError *>(&e);
    log(0, 0, error ? error->Message : QString::fromLocal8Bit(e.what()), TLogLineKind::Error);
    receiver_.SetFileState(node, FileStateError);
    cue.Failed = true;
  }
}

QString DryRunSummaryText(const QList<TDryRunCue> &cues, bool colour) {
  QStringList lines{str::_msg_CliDryRunSummaryHeader};
  int failed = 0;
  int files = 0;
  double audio = 0;
  for (const TDryRunCue &cue : cues) {
    failed += cue.Failed ? 1 : 0;
    files += cue.Files.size();
    audio += cue.AudioSeconds;
    // Each line starts with the planned count. A claimed sheet replaces the line entirely, update
    // mode appends the kept count, and a failure is appended last in colour.
    QString line = str::Format(QStringLiteral("[%s] "), {cue.Entry}) +
                   str::Format(str::_fmt_d_CliPlanned, {static_cast<int>(cue.Files.size())});
    if (cue.Claimed) {
      line = str::Format(QStringLiteral("[%s] "), {cue.Entry}) + str::_txt_CliCuePassedBy;
    } else if (cue.Update) {
      line += QStringLiteral(" / ") +
              str::Format(str::_fmt_d_CliPlannedKeep, {static_cast<int>(cue.Kept.size())});
    }
    if (cue.Failed) {
      line += QStringLiteral(" / ") + FailureColour(str::_txt_CliCueError, colour);
    }
    lines.append(line);
    lines.append(QStringLiteral("    ") +
                 (cue.OutputDir.isEmpty()
                      ? str::_txt_CliNoOutputDir
                      : str::Format(str::_fmt_s_CliOutputDir, {cue.OutputDir})));
  }
  // The cue total is coloured only when at least one sheet failed.
  const QString cueTotal =
      str::Format(str::_fmt_dd_CliTotalCues, {static_cast<int>(cues.size()), failed});
  lines.append(
      str::Format(str::_fmt_sds_CliDryRunTotals,
                  {FailureColour(cueTotal, colour && failed > 0), files, SecondsText(audio)}));
  if (std::any_of(cues.begin(), cues.end(), [](const TDryRunCue &cue) { return cue.Update; })) {
    int upToDate = 0;
    int claimed = 0;
    for (const TDryRunCue &cue : cues) {
      upToDate += cue.Update && !cue.Claimed && !cue.Failed && cue.Files.isEmpty() ? 1 : 0;
      claimed += cue.Claimed ? 1 : 0;
    }
    const int toDo = static_cast<int>(cues.size()) - upToDate - claimed;
    lines.append(str::Format(str::_fmt_ddd_CliDryRunShelf, {upToDate, claimed, toDo}));
  }
  return lines.join(u'\n');
}

// The header is printed before any entry is planned, and the summary after all of them, preceded
// by a blank line and flushed. The return value is Execute's exit code.
int ExecuteDryRun(const TCliRun &run, TCliReceiver &receiver, TWaveStreamManager &manager) {
  receiver.PrintInfo(str::_msg_CliDryRunHeader);
  TCliDryRun dryRun(receiver, manager, run.InputHome(), run.OutputHome(), run.Entries());
  const int code = dryRun.Execute();
  std::fprintf(stdout, "\n%s\n",
               DryRunSummaryText(dryRun.Cues(), UseColour(stdout)).toUtf8().constData());
  std::fflush(stdout);
  return code;
}
