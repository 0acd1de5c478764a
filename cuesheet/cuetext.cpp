// Choosing the encoding of a cue sheet by its bytes and by the file its FILE line names.
#include "cuesheet/cuetext.h"

#include "cuesheet/splitcueline.h"
#include "macros/quoting.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Whether a FILE name carries its own directory: a separator of either kind or a drive.
bool HasDirectoryPart(const QString &name) {
  // A drive is a letter followed by a colon, as in "C:"; either separator counts, since sheets
  // written on Windows use backslashes.
  return name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
         (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter());
}

} // namespace

// Only the first FILE line is looked at: one that does not split into exactly three parts
// (command, name, type) gives empty rather than the search going on to later lines.
QString FirstCueFileName(const QStringList &lines) {
  for (const QString &line : lines) {
    const QStringList t = SplitCueLine(TrimBlanks(line));
    if (t.isEmpty() || t[0].compare(QLatin1String("FILE"), Qt::CaseInsensitive) != 0)
      continue;
    return t.size() == 3 ? t[1] : QString();
  }
  return QString();
}

QByteArray ForcedCueCodePage(const QString &setting) {
  // A blank or whitespace-only setting means no forced code page.
  if (setting.trimmed().isEmpty())
    return {};
  const QByteArray encoding = TextEncodingByName(setting);
  if (encoding.isEmpty())
    throw TError(str::Format(str::_err_s_UnknownCueCodePage, {setting}));
  return encoding;
}

QStringList DecodeCueSheetBytes(const QByteArray &bytes, const QByteArray &codePage,
                                const std::function<bool(const QStringList &lines)> &fits,
                                QByteArray *encoding) {
  QList<QByteArray> candidates = CandidateTextEncodings(bytes);
  // A byte-order mark outranks the forced code page; only without one is the list replaced by
  // codePage alone, leaving fits nothing else to try.
  if (!codePage.isEmpty() && ByteOrderMarkEncoding(bytes).isEmpty())
    candidates = {codePage};
  QByteArray chosen = candidates.front();
  QStringList lines = SplitTextLines(DecodeTextAs(bytes, chosen));
  // The first candidate is kept when it already fits; otherwise later ones are decoded in turn
  // until one fits, and when none does the first reading stays.
  for (qsizetype i = 1; i < candidates.size() && !fits(lines); ++i) {
    QStringList other = SplitTextLines(DecodeTextAs(bytes, candidates[i]));
    if (fits(other)) {
      chosen = candidates[i];
      lines = std::move(other);
    }
  }
  if (encoding)
    *encoding = chosen;
  return lines;
}

QString ResolveCueAudioFileName(const QString &cueFileName, const QString &name) {
  QString path = name;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The absolute check runs on the form with slashes, so a name written with backslashes is judged
  // the same as one with slashes; a bare name such as "a.flac" is joined to the sheet's folder.
  if (HasDirectoryPart(name) && QDir::isAbsolutePath(path))
    return path;
  return QDir(QFileInfo(cueFileName).path()).filePath(path);
}

bool ReadCueSheetText(const QString &cueFileName, const QByteArray &codePage, QStringList &lines,
                      QByteArray *encoding) {
  lines.clear();
  QByteArray bytes;
  if (!ReadTextFileBytes(cueFileName, bytes))
    return false;
  // A reading fits when its first FILE name resolves to an existing file, so a name decoded in the
  // wrong encoding finds nothing and the next candidate is tried.
  const auto namesExistingAudio = [&cueFileName](const QStringList &candidate) {
    const QString name = FirstCueFileName(candidate);
    return !name.isEmpty() && QFileInfo(ResolveCueAudioFileName(cueFileName, name)).isFile();
  };
  lines = DecodeCueSheetBytes(bytes, codePage, namesExistingAudio, encoding);
  return true;
}
