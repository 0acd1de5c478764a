// The INI file of kplape, read and written line by line.
#include "plugin-ape/apeini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// Reads the whole file as UTF-8 and drops a leading byte-order mark. It turns CRLF into LF before
// splitting, so lines carry no stray '\r'. A missing or unreadable file gives an empty list, so
// reading falls back to the default and writing starts the file afresh. The empty piece after a
// final newline is dropped, so that writing back with "\r\n" after every line adds no blank line
// on each save.
QStringList ReadLines(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The section name when the line is a section header, else a null string.
QString SectionName(const QString &line) {
  // The header is recognised after trimming, and its name is trimmed too, so "  [ Codec ]  " names
  // the section "Codec".
  const QString trimmed = line.trimmed();
  if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
  return QString();
}

// Only the text before the first '=' is the key, compared case-insensitively after trimming. A
// line whose first non-blank character is ';' is a comment and never matches, even if it holds
// '='. `value` may be null when only the match matters.
bool IsKeyLine(const QString &line, const QString &key, QString *value) {
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  if (equals < 0 || line.trimmed().startsWith(QLatin1Char(';')))
    return false;
  if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
    return false;
  if (value)
    *value = line.mid(equals + 1).trimmed();
  return true;
}

// Leading sign and digits, as GetPrivateProfileInt reads them.
bool ParseLeadingInteger(const QString &text, int &result) {
  // Reading stops at the first non-digit, so "12abc" gives 12. A bare sign or no digits gives
  // false and the caller keeps its default. Only ASCII digits count, even though isDigit also
  // accepts other scripts.
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  const qsizetype digits = i;
  long long value = 0;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
    value = value * 10 + (text[i].unicode() - '0');
    // Capping at 2147483648 during the loop keeps the long long from overflowing on long digit
    // runs. After the sign is applied, qBound keeps "-2147483648" as it is and turns "99999999999"
    // into 2147483647.
    if (value > 0x7FFFFFFFll + 1)
      value = 0x7FFFFFFFll + 1;
    ++i;
  }
  if (i == digits)
    return false;
  value = negative ? -value : value;
  result = static_cast<int>(qBound(-0x7FFFFFFFll - 1, value, 0x7FFFFFFFll));
  return true;
}

} // namespace

// The first matching key wins. Every header whose name matches opens the section again, so a
// repeated section is searched as well, while a key above any header never matches.
int ReadIniInteger(const QString &fileName, const QString &section, const QString &key,
                   int defaultValue) {
  bool inSection = false;
  for (const QString &line : ReadLines(fileName)) {
    const QString name = SectionName(line);
    if (!name.isNull()) {
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    QString value;
    if (inSection && IsKeyLine(line, key, &value)) {
      int result = defaultValue;
      return ParseLeadingInteger(value, result) ? result : defaultValue;
    }
  }
  return defaultValue;
}

bool WriteIniInteger(const QString &fileName, const QString &section, const QString &key,
                     int value) {
  QStringList lines = ReadLines(fileName);
  const QString entry = key + QLatin1Char('=') + QString::number(value);
  qsizetype sectionEnd = -1; // index after the last line of the section
  bool inSection = false, written = false;
  // Only the first matching key line is replaced, with the caller's spelling of the key, and later
  // duplicates stay as they were. sectionEnd follows the last non-blank line of the matching
  // section, so for "[A]", "x=1", "", "[B]" a new key goes in at index 2, ahead of the blank line.
  for (qsizetype i = 0; i < lines.size() && !written; ++i) {
    const QString name = SectionName(lines[i]);
    if (!name.isNull()) {
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      if (inSection)
        sectionEnd = i + 1;
      continue;
    }
    if (!inSection)
      continue;
    if (IsKeyLine(lines[i], key, nullptr)) {
      lines[i] = entry;
      written = true;
    } else if (!lines[i].trimmed().isEmpty()) {
      sectionEnd = i + 1;
    }
  }
  if (!written) {
    if (sectionEnd < 0) {
      lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
      sectionEnd = lines.size();
    }
    lines.insert(sectionEnd, entry);
  }
  // Unbuffered, so that a write that fails (a full disk) is seen by the write itself and the
  // temporary file is dropped instead of being renamed over the old one.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return false;
  // Every line ends with CRLF, and the text is written as UTF-8 without a byte-order mark.
  const QByteArray bytes = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // commit() renames the temporary file over the target, so its result decides success and the old
  // file stays in place when it fails.
  return file.commit();
}
