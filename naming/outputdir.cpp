// Output directory names and their creation; see outputdir.h.
#include "naming/outputdir.h"

#include "macros/expand.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/dirrename.h"
#include "naming/namelength.h"
#include "naming/numbering.h"
#include "naming/pathparts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stands in for "." in a component that would otherwise name the current or the parent
// directory.
constexpr QChar FullWidthFullStop = QChar(0xFF0E);

QString SafeComponent(const QString &component) {
  QString c = component;
  // Control characters become blanks first. Then a component that is exactly "." or ".." has each
  // dot replaced by U+FF0E.
  for (QChar &ch : c)
    if (ch.category() == QChar::Other_Control)
      ch = u' ';
  if (c == u"." || c == u"..")
    c.fill(FullWidthFullStop);
  return c;
}

} // namespace

QString MakeSafeDirName(const QString &dirName, bool *shortened) {
  QStringList safe;
  bool cut = false;
  for (const QString &component : SplitPathComponents(dirName)) {
    // Empty components, from a leading or doubled separator, are dropped.
    if (component.isEmpty())
      continue;
    const QString whole = SafeComponent(component);
    safe.append(FitName(whole, QString()));
    // A change in length between the component and its fitted form marks it as shortened.
    cut = cut || safe.last().size() != whole.size();
  }
  if (shortened != nullptr)
    *shortened = cut;
  return JoinPathComponents(safe);
}

QString MakeOutputDirName(const QString &inputDirName, const TMacroScope &albumScope,
                          const TDirNameSettings &settings, bool *shortened) {
  QString name;
  // A selection of 1 or above expands the template. With selection 0 and no input directory, the
  // name stays empty.
  if (settings.OutputMP3DirSelection >= 1) {
    if (!ExpandTemplate(settings.OutputMP3DirName, albumScope, true, name))
      name = str::_txt_UnknownDirName;
  } else if (!inputDirName.isEmpty()) {
    name =
        RenameDirComponents(inputDirName, settings.MP3DirNameReplace, settings.DirNameReplaceInfo);
  }
  return MakeSafeDirName(name, shortened);
}

QString OutputDirPath(const QString &outputHome, const QString &dirName, bool addSuffixOnExistDir,
                      const TPathTaken &taken) {
  // With an empty home, the path would start at the separator, that is, at the root.
  if (outputHome.isEmpty())
    throw TError(str::_err_OutputHomeDirEmpty); // never the file system's root instead
  const QString path = outputHome + QDir::separator() + dirName;
  if (addSuffixOnExistDir && taken(path)) {
    // Only the last component is numbered. For example, a taken "home/A/B" becomes "home/A/B(1)",
    // with "B" fitted to the name limit.
    const qsizetype last = path.lastIndexOf(QDir::separator()) + 1;
    return FirstFreeNumberedName(path.left(last), path.mid(last), QString(), taken);
  }
  return path;
}

TOutputDir MakeOutputDir(const QString &outputHome, const QString &dirName,
                         bool addSuffixOnExistDir) {
  TOutputDir result;
  result.Path = OutputDirPath(outputHome, dirName, addSuffixOnExistDir, PathIsTaken);
  // An existing directory is used as it is, and `Created` stays false.
  if (QFileInfo(result.Path).isDir())
    return result;
  // `isDir` is checked again, so that a non-directory at the path also counts as a failure.
  if (!QDir().mkpath(result.Path) || !QFileInfo(result.Path).isDir())
    throw TError(str::Format(str::_err_s_MakeCreateDirError, {result.Path}));
  result.Created = true;
  return result;
}
