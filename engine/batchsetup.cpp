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
  // The lock is held for the whole function, so both checks and the BuildACCList call see one
  // consistent state of the settings.
  TSettingsReadGuard guard(Settings().Lock());
  if (!Settings().UseACC || Settings().ACCInfo.isEmpty()) {
    return nullptr;
  }
  return BuildACCList(Settings().ACCInfo,
                      [](int level) { return Settings().LevelCodeOf(level) >= 0; });
}

int ParallelTrackPlaces(int value) {
  if (value > 0) {
    return std::min(value, 99);
  }
  // For example, 8 ideal threads give 17 places. An unknown count of 0 or -1 still gives at least
  // 3.
  return 2 * std::max(1, QThread::idealThreadCount()) + 1;
}

TCueReportLine CueReportLine(int kind, const QString &name, const QString &value) {
  if (kind >= 1 && kind <= 4) {
    // Kinds 1 to 4 become categories 2 to 5.
    return {kind + 1, str::Format(QStringLiteral("%s : %s"), {name, value})};
  }
  // Here value is dropped, and only cmkError is logged as an error.
  return {0, name, kind == cmkError ? TLogLineKind::Error : TLogLineKind::Info};
}

QString CueOutputDirName(const QString &relativeDir, const TCueSheet &sheet,
                         const TRunSettings &settings, bool *shortened) {
  // Of settings, only DirNames is used.
  return MakeOutputDirName(relativeDir, sheet.MacroScope(), settings.DirNames, shortened);
}
