// Directory listing for the cue-sheet list, and its order.
#include "engine/cuelist.h"

#include "cuesheet/embeddedcue.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/fileid.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace {

bool IsCueFileName(const QString &fileName) {
  return QFileInfo(fileName).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0;
}

QString RegularFileErrorText(TRegularFileError error) {
  switch (error) {
  case TRegularFileError::Missing:
    return str::_txt_CueListLinkBroken;
  case TRegularFileError::NotRegular:
    return str::_txt_CueListNotRegular;
  default:
    return str::_txt_CueListUnreadable;
  }
}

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

struct TWalk {
  QString Home;
  TCueListPassedOver PassedOver;
  std::set<TFileId> Visited;
  QStringList Cues;
  QStringList Links; // relative paths of linked directories, followed after the real tree
};

// Lists one directory unless it was listed before, then its real sub-directories.
void ListDirectory(TWalk &walk, const QString &relativeDir) {
  const QString path = QDir(walk.Home).filePath(relativeDir);
  const std::optional<TFileId> id = FileIdOf(path);
  if (!id || !walk.Visited.insert(*id).second)
    return;
  const QString prefix = relativeDir.isEmpty() ? QString() : relativeDir + QDir::separator();
  QStringList subdirs;
  QFileInfoList cueFiles, images;
  const QFileInfoList entries = QDir(path).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo &entry : entries) {
    if (entry.isDir()) {
      (entry.isSymLink() ? walk.Links : subdirs).append(prefix + entry.fileName());
      continue;
    }
    const bool cue = IsCueFileName(entry.fileName());
    if (!cue && !MayHoldCueSheet(entry.fileName()))
      continue;
    // Whatever the walk finds may be a link to a FIFO or a device: opening it without blocking
    // tells, and it is never read.
    const TRegularFileError error = TRegularFile(entry.absoluteFilePath()).Error();
    if (error != TRegularFileError::None) {
      if (walk.PassedOver)
        walk.PassedOver(str::Format(str::_err_ss_CueListPassedOver,
                                    {prefix + entry.fileName(), RegularFileErrorText(error)}));
      continue;
    }
    if (cue) {
      walk.Cues.append(prefix + entry.fileName());
      cueFiles.append(entry);
    } else {
      images.append(entry);
    }
  }
  if (!images.isEmpty())
    walk.Cues.append(ImagesWithTheirOwnSheet(images, cueFiles, prefix));
  for (const QString &sub : subdirs) {
    ListDirectory(walk, sub);
  }
}

// A run of digits or of other characters at the front of s from i.
QStringView Chunk(const QString &s, qsizetype i) {
  const bool digits = s.at(i).isDigit();
  qsizetype j = i;
  while (j < s.size() && s.at(j).isDigit() == digits) {
    ++j;
  }
  return QStringView(s).mid(i, j - i);
}

int CompareNumbers(QStringView a, QStringView b) {
  while (a.size() > 1 && a.front() == u'0') {
    a = a.mid(1);
  }
  while (b.size() > 1 && b.front() == u'0') {
    b = b.mid(1);
  }
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a.at(i).digitValue() != b.at(i).digitValue()) {
      return a.at(i).digitValue() < b.at(i).digitValue() ? -1 : 1;
    }
  }
  return 0;
}

} // namespace

bool HasEmbeddedCueSheet(const QString &path) {
  // Whether there is a sheet at all does not depend on its encoding.
  TEmbeddedCue cue;
  return MayHoldCueSheet(path) && ReadEmbeddedCueSheet(path, cue);
}

QString CueFileNamingImage(const QString &imagePath) {
  if (!MayHoldCueSheet(imagePath))
    return QString();
  const QFileInfo image(imagePath);
  const QString target = image.absoluteFilePath();
  QStringList cues;
  for (const QFileInfo &entry :
       image.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
    if (IsCueFileName(entry.fileName()) && IsRegularFile(entry.absoluteFilePath()))
      cues << entry.absoluteFilePath();
  SortCueEntries(cues);
  for (const QString &cue : cues)
    if (CueSheetAudioFiles(cue).contains(target))
      return cue;
  return QString();
}

QString CueSheetChoiceNote(const QString &cuePath) {
  if (!IsCueFileName(cuePath))
    return QString();
  QStringList images;
  for (const QString &audio : CueSheetAudioFiles(cuePath))
    if (HasEmbeddedCueSheet(audio) && !images.contains(QFileInfo(audio).fileName()))
      images << QFileInfo(audio).fileName();
  if (images.isEmpty())
    return QString();
  return str::Format(str::_log_ss_CueSheetChosen,
                     {QFileInfo(cuePath).fileName(), images.join(QStringLiteral(", "))});
}

QStringList ListCueSheets(const QString &home, const QString &relativeDir,
                          const TCueListPassedOver &passedOver) {
  TWalk walk;
  walk.Home = home;
  walk.PassedOver = passedOver;
  ListDirectory(walk, relativeDir);
  // Links last, so a directory that is also reached without one keeps its real path; each link
  // followed may bring more.
  for (qsizetype i = 0; i < walk.Links.size(); ++i) {
    ListDirectory(walk, walk.Links.at(i));
  }
  return walk.Cues;
}

bool IsUsableCueFile(const QString &path) {
  return IsRegularFile(path) &&
         (path.endsWith(QLatin1String(".cue"), Qt::CaseSensitive) || HasEmbeddedCueSheet(path));
}

bool NaturalLess(const QString &a, const QString &b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const QStringView x = Chunk(a, i);
    const QStringView y = Chunk(b, j);
    const bool xDigits = x.front().isDigit(), yDigits = y.front().isDigit();
    int order;
    if (xDigits && yDigits) {
      order = CompareNumbers(x, y);
    } else if (xDigits != yDigits) {
      order = xDigits ? -1 : 1; // digits before letters, as in a plain sort
    } else {
      order = x.compare(y, Qt::CaseInsensitive);
    }
    if (order != 0) {
      return order < 0;
    }
    i += x.size();
    j += y.size();
  }
  if (i < a.size() || j < b.size()) {
    return j < b.size() && i >= a.size();
  }
  return a < b; // equal to a person ("a" and "A", "1" and "01"): still one fixed order
}

void SortCueEntries(QStringList &entries) {
  std::sort(entries.begin(), entries.end(), NaturalLess);
  entries.removeDuplicates();
}
