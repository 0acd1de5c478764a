// Track file names; see filename.h.
#include "naming/filename.h"

#include "macros/expand.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/filenamechars.h"
#include "naming/namelength.h"
#include "naming/numbering.h"

#include <QDir>
#include <QFileInfo>

QString MakeTrackFileName(const QString &tmpl, const TMacroScope &scope, int trackNo,
                          const QString &charMap) {
  QString name;
  // If the template fails or expands to nothing, the default template is tried next. If that fails
  // too, the name is the track number alone.
  if (!ExpandTemplate(tmpl, scope, true, name) || name.isEmpty()) {
    if (!ExpandTemplate(str::_env_default_FileName, scope, true, name) || name.isEmpty())
      name = str::Format(str::_fmt_d_TrackFileNumber, {trackNo});
  } else if (name == tmpl) {
    name = str::Format(str::_fmt_sd_UnnumberedTrackFileName, {tmpl, trackNo});
  }
  // The extension is added before the character map, so the whole name passes through it.
  return MapFileNameChars(name + str::_txt_MP3FileExtension, charMap);
}

QString MakeMP3Path(const QString &targetDir, const QString &fileName, bool addSuffixOnExistFile,
                    bool *shortened) {
  return MakeMP3Path(targetDir, fileName, addSuffixOnExistFile, PathIsTaken, shortened);
}

QString MakeMP3Path(const QString &targetDir, const QString &fileName, bool addSuffixOnExistFile,
                    const TPathTaken &taken, bool *shortened) {
  QString dir = targetDir;
  // Either "/" or the native separator already ends the directory; a separator is added only when
  // neither does.
  if (!dir.endsWith(u'/') && !dir.endsWith(QDir::separator()))
    dir += QDir::separator();
  const QString &mp3 = str::_txt_MP3FileExtension;
  // The extension check ignores case, so "Song.MP3" splits into "Song" and ".MP3". A name without
  // the extension keeps an empty `ext`.
  const qsizetype stemSize =
      fileName.endsWith(mp3, Qt::CaseInsensitive) ? fileName.size() - mp3.size() : fileName.size();
  const QString stem = fileName.left(stemSize);
  const QString ext = fileName.mid(stemSize);
  QString path = dir + FitName(stem, ext);
  // `FirstFreeNumberedName` fits the stem again together with the number, so a numbered name may
  // be cut shorter than the plain one.
  if (addSuffixOnExistFile && taken(path))
    path = FirstFreeNumberedName(dir, stem, ext, taken);
  if (shortened != nullptr)
    *shortened = !QFileInfo(path).fileName().startsWith(stem);
  return path;
}
