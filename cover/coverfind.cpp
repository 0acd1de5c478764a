// The cover search: REM COVER, the pattern list beside the sheet and its audio, one folder down,
// then the picture inside the audio image.
#include "cover/coverfind.h"

#include "cover/apecover.h"
#include "cover/flacpicture.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

const QStringList Extensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                             QStringLiteral(".png")};
const QStringList PictureFolders{QStringLiteral("scans"), QStringLiteral("artwork"),
                                 QStringLiteral("covers")};
// A picture file larger than this is no cover; it is passed over unread.
constexpr int MaxPictureFileMB = 64;
constexpr qint64 MaxPictureFile = qint64(MaxPictureFileMB) << 20;

// The log's reason for a file that could not be read; empty for a name that leads nowhere.
QString FileErrorText(TRegularFileError error) {
  switch (error) {
  case TRegularFileError::None:
  case TRegularFileError::Missing:
    return {};
  case TRegularFileError::NotRegular:
    return str::_txt_CoverNotRegularFile;
  case TRegularFileError::TooLarge:
    return str::Format(str::_txt_d_CoverFileTooLarge, {MaxPictureFileMB});
  case TRegularFileError::Unreadable:
    break;
  }
  return str::_txt_CoverFileUnreadable;
}

QStringList Files(const QString &dir) {
  return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The folders beside the sheet and its audio files, each once, the sheet's first.
QStringList SearchFolders(const TCoverSearch &search) {
  QStringList dirs;
  auto add = [&](const QString &file) {
    if (file.isEmpty())
      return;
    const QString dir = QFileInfo(file).absolutePath();
    if (!dirs.contains(dir))
      dirs << dir;
  };
  add(search.CueFileName);
  for (const QString &audio : search.AudioFileNames)
    add(audio);
  return dirs;
}

// The sub-folders of dir named like a picture folder, in the order of PictureFolders.
QStringList PictureSubFolders(const QString &dir) {
  const QStringList subs = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  QStringList out;
  for (const QString &want : PictureFolders)
    for (const QString &sub : subs)
      if (sub.compare(want, Qt::CaseInsensitive) == 0)
        out << QDir(dir).filePath(sub);
  return out;
}

// The regular expressions of one pattern: for the audio-name entry one per audio file.
QList<QRegularExpression> PatternExpressions(const QString &pattern, const TCoverSearch &search) {
  QList<QRegularExpression> out;
  if (pattern.compare(CoverAudioNamePattern, Qt::CaseInsensitive) == 0) {
    for (const QString &audio : search.AudioFileNames)
      out << QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(
                                    QFileInfo(audio).completeBaseName())),
                                QRegularExpression::CaseInsensitiveOption);
  } else {
    // File names hold no separator, so the path-style conversion (anchored) fits.
    out << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  }
  return out;
}

class TSearch {
public:
  TSearch(const TCoverSearch &search, const TCoverSettings &settings)
      : search_(search), settings_(settings),
        cueDir_(QFileInfo(search.CueFileName).absolutePath()) {}

  TCoverChoice Run() {
    if (!settings_.UseCoverArt) {
      choice_.NoneReason = str::_txt_CoverOff;
      return choice_;
    }
    if (FromRemLine() || FromFolders(SearchFolders(search_)) || FromSubFolders() || FromImages())
      return choice_;
    choice_.NoneReason = str::_txt_CoverNotFound;
    return choice_;
  }

private:
  bool FromRemLine() {
    if (search_.RemCover.isEmpty())
      return false;
    QString name = search_.RemCover;
    name.replace(u'\\', u'/');
    return TryFile(QDir(cueDir_).absoluteFilePath(name), search_.RemCover);
  }

  bool FromFolders(const QStringList &dirs) {
    for (const QString &pattern : settings_.CoverFileNames) {
      const QList<QRegularExpression> expressions = PatternExpressions(pattern, search_);
      for (const QString &dir : dirs) {
        const QStringList files = Files(dir);
        for (const QString &ext : Extensions)
          for (const QString &file : files) {
            if (!file.endsWith(ext, Qt::CaseInsensitive))
              continue;
            const QString base = file.left(file.size() - ext.size());
            for (const QRegularExpression &re : expressions)
              if (re.match(base).hasMatch() && TryFile(QDir(dir).filePath(file)))
                return true;
          }
      }
    }
    return false;
  }

  bool FromSubFolders() {
    QStringList subs;
    for (const QString &dir : SearchFolders(search_))
      subs << PictureSubFolders(dir);
    return FromFolders(subs);
  }

  bool FromImages() {
    for (const QString &audio : search_.AudioFileNames) {
      const QString source = str::Format(str::_fmt_s_CoverEmbedded, {QFileInfo(audio).fileName()});
      // The image is read through the checked descriptor, never again by its name.
      const TRegularFile image(audio);
      if (!image.IsOpen()) {
        const QString why = FileErrorText(image.Error());
        if (!why.isEmpty())
          choice_.Skipped << str::Format(str::_log_ss_CoverSkipped, {source, why});
        continue;
      }
      QByteArray bytes = ReadFlacFrontCover(image.DescriptorPath());
      if (bytes.isEmpty())
        bytes = ReadApeFrontCover(image.DescriptorPath());
      if (!bytes.isEmpty() && TryBytes(bytes, source, audio))
        return true;
    }
    return false;
  }

  // remName: the REM COVER value the path comes from, empty for a file the search found.
  bool TryFile(const QString &path, const QString &remName = QString()) {
    const QString canonical = QFileInfo(path).absoluteFilePath();
    if (tried_.contains(canonical))
      return false;
    tried_.insert(canonical);
    const QString source = QDir(cueDir_).relativeFilePath(canonical);
    // A name may lead to a device or a FIFO: opened without blocking, taken only as a regular
    // file, and read no further than the limit.
    QByteArray bytes;
    const TRegularFileError error = ReadRegularFile(canonical, MaxPictureFile, bytes);
    if (error == TRegularFileError::Missing && !remName.isEmpty()) {
      choice_.Skipped << str::Format(str::_log_ss_CoverSkipped,
                                     {remName, str::_txt_CoverRemMissing});
      return false;
    }
    if (error != TRegularFileError::None) {
      const QString why = FileErrorText(error);
      choice_.Skipped << str::Format(str::_log_ss_CoverSkipped,
                                     {source, why.isEmpty() ? str::_txt_CoverFileUnreadable : why});
      return false;
    }
    return TryBytes(bytes, source, canonical);
  }

  bool TryBytes(const QByteArray &bytes, const QString &source, const QString &path) {
    TCoverPicture picture;
    QString error;
    if (!PrepareCoverPicture(bytes, settings_.CoverMaxSide, picture, error)) {
      choice_.Skipped << str::Format(str::_log_ss_CoverSkipped, {source, error});
      return false;
    }
    choice_.Picture = picture;
    choice_.Source = source;
    choice_.SourcePath = path;
    return true;
  }

  const TCoverSearch &search_;
  const TCoverSettings &settings_;
  QString cueDir_;
  TCoverChoice choice_;
  QSet<QString> tried_;
};

} // namespace

QStringList SplitCoverFileNames(const QString &text) {
  QStringList out;
  for (const QString &piece : text.split(u';')) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty())
      out << trimmed;
  }
  return out;
}

TCoverChoice FindCoverPicture(const TCoverSearch &search, const TCoverSettings &settings) {
  return TSearch(search, settings).Run();
}
