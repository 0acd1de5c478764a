// Encoder options and command lines; see encodercmd.h.
#include "engine/encodercmd.h"

#include "engine/runsettings.h"

#include "coordinator/acclist.h"
#include "cuesheet/cuesheet.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/process.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace {

// The value of the first "Compression=value" entry of an option list.
std::optional<QString> CompressionOption(const QStringList &options) {
  // Entries are scanned in list order, so the first match wins; an entry without '=' is skipped.
  // The key is trimmed and compared without regard to case, but the value is not trimmed: "
  // compression = 3" yields " 3".
  for (const QString &option : options) {
    const qsizetype eq = option.indexOf(u'=');
    if (eq >= 0 &&
        option.left(eq).trimmed().compare(QLatin1String("Compression"), Qt::CaseInsensitive) == 0) {
      return option.mid(eq + 1);
    }
  }
  return std::nullopt;
}

} // namespace

QString ChooseEncoderOptions(const TRunSettings &settings, const TCueSheet &sheet,
                             const TCueTrack &track, const TACCList *accList,
                             const TTrackLog &log) {
  const int n = track.Position;
  QString options;
  // The album's option is consulted only when the track has none, even if the track's value names
  // an undefined level.
  std::optional<QString> value = CompressionOption(track.Options);
  if (!value) {
    value = CompressionOption(sheet.AlbumOptions);
  }
  if (value) {
    const int level = TSettings::LevelByName(*value);
    options = settings.OptionsForLevel(level);
    // An empty option text means the level is undefined; options stay empty, so the coordinator is
    // tried next.
    if (!options.isEmpty()) {
      log(n, {str::Format(str::_log_d_CL_ByOption, {level})});
    } else {
      log(n, {str::Format(str::_err_s_UseUndefinedCL, {*value}), TLogLineKind::Error});
    }
  }
  if (options.isEmpty() && accList != nullptr && settings.UseACC) {
    TACCStatus status;
    const int level = accList->Evaluate(sheet.MacroScope(&track), settings.AccMatchAsText, &status);
    // A level of 0 means the coordinator made no choice. A level it names that has no options logs
    // nothing and falls through to the current options.
    if (level != 0) {
      options = settings.OptionsForLevel(level);
      if (!options.isEmpty()) {
        log(n, {str::Format(str::_log_dss_CL_ByACC, {level, status.MacroName, status.Keyword})});
      }
    }
  }
  if (options.isEmpty()) {
    options = settings.CurrentOptions;
  }
  return options;
}

std::optional<QString> BuildEncoderCommandLine(const TRunSettings &settings, const TCueSheet *sheet,
                                               const TCueTrack *track, const TACCList *accList,
                                               const QString &outputPath, const TTrackLog &log) {
  const QString &lamePath = settings.LamePath;
  if (lamePath.isEmpty() || !QFileInfo(lamePath).isFile() || track == nullptr || sheet == nullptr) {
    return std::nullopt;
  }
  // Choosing the options writes its log lines before the command-line log line below.
  const QString options = ChooseEncoderOptions(settings, *sheet, *track, accList, log);
  // The "-" in place of an input file makes LAME read the audio from its standard input.
  const QString commandLine =
      str::Format(QStringLiteral("%s %s - %s"),
                  {QuoteCommandArg(lamePath), options, QuoteCommandArg(outputPath)});
  if (settings.LogCmdLine) {
    log(track->Position, {str::Format(str::_log_s_CmdOption, {options})});
  }
  return commandLine;
}
