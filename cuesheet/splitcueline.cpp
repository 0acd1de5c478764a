// The cue-line tokenizer.
#include "cuesheet/splitcueline.h"

namespace {

// Codes 1..32 separate tokens. A NUL byte, which only a damaged file holds, separates them too,
// so that it can never stall the scan.
bool isBlank(QChar c) {
  return c.unicode() <= 32;
}

qsizetype skipBlanks(const QString &line, qsizetype i) {
  while (i < line.size() && isBlank(line[i]))
    ++i;
  return i;
}

// Reads the token at i into token; the index after it, its blanks and its delimiter. ends is set
// when a delimiter ends the line (which stands for one more, empty token).
qsizetype scanToken(const QString &line, qsizetype i, QChar delimiter, QString &token, bool &ends) {
  const qsizetype n = line.size();
  token.clear();
  ends = false;
  if (line[i] == QLatin1Char('"')) {
    ++i;
    while (i < n) {
      if (line[i] == QLatin1Char('"')) {
        if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
          token += QLatin1Char('"');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      token += line[i++];
    }
  } else {
    const qsizetype start = i;
    while (i < n && line[i].unicode() > 32 && line[i] != delimiter)
      ++i;
    token = line.mid(start, i - start);
  }
  i = skipBlanks(line, i);
  if (i < n && line[i] == delimiter) {
    i = skipBlanks(line, i + 1);
    ends = i >= n;
  }
  return i;
}

} // namespace

QStringList SplitCueLine(const QString &line, QChar delimiter) {
  QStringList tokens;
  qsizetype i = skipBlanks(line, 0);
  while (i < line.size()) {
    QString token;
    bool ends = false;
    i = scanToken(line, i, delimiter, token, ends);
    tokens.append(token);
    if (ends)
      tokens.append(QString());
  }
  return tokens;
}

QString CueLineRest(const QString &line, int skip) {
  qsizetype i = skipBlanks(line, 0);
  for (int k = 0; k < skip && i < line.size(); ++k) {
    QString token;
    bool ends = false;
    i = scanToken(line, i, QLatin1Char(','), token, ends);
  }
  qsizetype end = line.size();
  while (end > i && isBlank(line[end - 1]))
    --end;
  return line.mid(i, end - i);
}
