// Directory listing for the cue-sheet list.
#include "engine/cuelist.h"

#include "cuesheet/embeddedcue.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The images among files that keep their sheet inside and that no .cue file among cues names
// (a sheet beside the image wins), as entries with prefix.
QStringList ImagesWithTheirOwnSheet(const QFileInfoList &files, const QFileInfoList &cues,
                                    const QString &prefix) {
  QStringList named;
  for (const QFileInfo &cue : cues)
    named << CueSheetAudioFiles(cue.absoluteFilePath());
  QStringList images;
  for (const QFileInfo &file : files)
    if (!named.contains(file.absoluteFilePath()) && HasEmbeddedCueSheet(file.absoluteFilePath()))
      images.append(prefix + file.fileName());
  return images;
}

} // namespace

bool HasEmbeddedCueSheet(const QString &path) {
  TEmbeddedCue cue;
  return MayHoldCueSheet(path) && ReadEmbeddedCueSheet(path, cue);
}

QStringList ListCueSheets(const QString &home, const QString &relativeDir) {
  const QString prefix = relativeDir.isEmpty() ? QString() : relativeDir + QDir::separator();
  const QDir dir(QDir(home).filePath(relativeDir));
  QStringList cues;
  QStringList subdirs;
  QFileInfoList cueFiles, images;
  const QFileInfoList entries = dir.entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo &entry : entries) {
    if (entry.isDir()) {
      subdirs.append(entry.fileName());
    } else if (entry.suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0) {
      cues.append(prefix + entry.fileName());
      cueFiles.append(entry);
    } else if (MayHoldCueSheet(entry.fileName())) {
      images.append(entry);
    }
  }
  if (!images.isEmpty())
    cues.append(ImagesWithTheirOwnSheet(images, cueFiles, prefix));
  for (const QString &sub : subdirs) {
    cues.append(ListCueSheets(home, prefix + sub));
  }
  return cues;
}

bool IsUsableCueFile(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() &&
         (path.endsWith(QLatin1String(".cue"), Qt::CaseSensitive) || HasEmbeddedCueSheet(path));
}
