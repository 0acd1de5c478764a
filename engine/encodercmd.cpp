// Encoder options and command lines; see encodercmd.h.
#include "engine/encodercmd.h"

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

QString ChooseEncoderOptions(const TCueSheet &sheet, const TCueTrack &track,
                             const TACCList *accList, const TTrackLog &log) {
  const int n = track.Position;
  QString options;
  std::optional<QString> value = CompressionOption(track.Options);
  if (!value) {
    value = CompressionOption(sheet.AlbumOptions);
  }
  if (value) {
    int level;
    {
      TSettingsReadGuard guard(Settings().Lock());
      level = TSettings::LevelByName(*value);
      options = Settings().OptionsForLevel(level, true);
    }
    if (!options.isEmpty()) {
      log(n, str::Format(str::_log_d_CL_ByOption, {level}));
    } else {
      log(n, str::Format(str::_err_s_UseUndefinedCL, {*value}));
    }
  }
  if (options.isEmpty() && accList != nullptr) {
    bool useACC;
    bool matchAsText;
    {
      TSettingsReadGuard guard(Settings().Lock());
      useACC = Settings().UseACC;
      matchAsText = Settings().AccMatchAsText;
    }
    if (useACC) {
      TACCStatus status;
      const int level = accList->Evaluate(sheet.MacroScope(&track), matchAsText, &status);
      if (level != 0) {
        {
          TSettingsReadGuard guard(Settings().Lock());
          options = Settings().OptionsForLevel(level, true);
        }
        if (!options.isEmpty()) {
          log(n, str::Format(str::_log_dss_CL_ByACC, {level, status.MacroName, status.Keyword}));
        }
      }
    }
  }
  if (options.isEmpty()) {
    TSettingsReadGuard guard(Settings().Lock());
    options = Settings().CurrentOptions();
  }
  return options;
}

std::optional<QString> BuildEncoderCommandLine(const TCueSheet *sheet, const TCueTrack *track,
                                               const TACCList *accList, const QString &outputPath,
                                               const TTrackLog &log) {
  QString lamePath;
  {
    TSettingsReadGuard guard(Settings().Lock());
    lamePath = Settings().LamePath;
  }
  if (lamePath.isEmpty() || !QFileInfo(lamePath).isFile() || track == nullptr || sheet == nullptr) {
    return std::nullopt;
  }
  const QString options = ChooseEncoderOptions(*sheet, *track, accList, log);
  const QString commandLine =
      str::Format(QStringLiteral("%s %s - %s"),
                  {QuoteCommandArg(lamePath), options, QuoteCommandArg(outputPath)});
  bool logCmdLine;
  {
    TSettingsReadGuard guard(Settings().Lock());
    logCmdLine = Settings().LogCmdLine;
  }
  if (logCmdLine) {
    log(track->Position, str::Format(str::_log_s_CmdOption, {options}));
  }
  return commandLine;
}
