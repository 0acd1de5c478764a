// The batch's own computations; see batchsetup.h.
#include "engine/batchsetup.h"

#include "coordinator/acclist.h"
#include "cuesheet/cuesheet.h"
#include "messages/format.h"
#include "naming/globaltaglist.h"
#include "naming/namingsettings.h"
#include "naming/outputdir.h"
#include "settings/settings.h"

#include <QThread>
#include <algorithm>

std::unique_ptr<TSimpleID3TagList> ReadBatchID3TagList() {
  return BuildID3TagList(ReadTagListSettings(Settings()));
}

std::unique_ptr<TACCList> ReadBatchACCList() {
  TSettingsReadGuard guard(Settings().Lock());
  if (!Settings().UseACC || Settings().ACCInfo.isEmpty()) {
    return nullptr;
  }
  return BuildACCList(Settings().ACCInfo,
                      [](int level) { return Settings().LevelCodeOf(level) >= 0; });
}

int ReadParallelTracks() {
  int value;
  {
    TSettingsReadGuard guard(Settings().Lock());
    value = Settings().ParallelTracks;
  }
  return ParallelTrackPlaces(value);
}

int ParallelTrackPlaces(int value) {
  if (value > 0) {
    return std::min(value, 99);
  }
  return 2 * std::max(1, QThread::idealThreadCount()) + 1;
}

unsigned ReadCueMessageKinds() {
  TSettingsReadGuard guard(Settings().Lock());
  const TSettings &s = Settings();
  return (s.LogCueSentence ? 1u << 1 : 0u) | (s.LogCueMacroDef ? 1u << 2 : 0u) |
         (s.LogCueID3TagDef ? 1u << 3 : 0u) | (s.LogCueOptionDef ? 1u << 4 : 0u);
}

TCueReportLine CueReportLine(int kind, const QString &name, const QString &value) {
  if (kind >= 1 && kind <= 4) {
    return {kind + 1, str::Format(QStringLiteral("%s : %s"), {name, value})};
  }
  return {0, name};
}

QString CueOutputDirName(const QString &relativeDir, const TCueSheet &sheet, bool *shortened) {
  return MakeOutputDirName(relativeDir, sheet.MacroScope(), ReadDirNameSettings(Settings()),
                           shortened);
}
