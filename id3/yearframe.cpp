// Year and date frames; see yearframe.h.
#include "id3/yearframe.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The runs of decimal digits in text (any script's digits, as ASCII).
QStringList DigitRuns(const QString &text) {
  QStringList runs;
  QString run;
  for (const QChar c : text) {
    if (c.isDigit()) {
      run += QChar(u'0' + c.digitValue());
    } else if (!run.isEmpty()) {
      runs << run;
      run.clear();
    }
  }
  if (!run.isEmpty())
    runs << run;
  return runs;
}

// The one run of exactly four digits in text; empty when there is none or more than one.
QString OneYear(const QString &text) {
  QString year;
  for (const QString &run : DigitRuns(text)) {
    if (run.size() != 4)
      continue;
    if (!year.isEmpty())
      return {};
    year = run;
  }
  return year;
}

bool IsBareYear(const QString &text) {
  static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
  return year.match(text).hasMatch();
}

// An ID3v2.4 timestamp: yyyy, yyyy-MM, yyyy-MM-dd, yyyy-MM-ddTHH, yyyy-MM-ddTHH:mm or
// yyyy-MM-ddTHH:mm:ss, of a date and time that exist.
bool IsTimestamp(const QString &text) {
  static const QRegularExpression form(
      QStringLiteral("^([0-9]{4})(?:-([0-9]{2})(?:-([0-9]{2})(?:T([0-9]{2})(?::([0-9]{2})(?::([0-9]"
                     "{2}))?)?)?)?)?$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch())
    return false;
  const auto part = [&m](int n, int fallback) {
    return m.capturedLength(n) > 0 ? m.captured(n).toInt() : fallback;
  };
  return QDate(part(1, 0), part(2, 1), part(3, 1)).isValid() && part(4, 0) < 24 &&
         part(5, 0) < 60 && part(6, 0) < 60;
}

// yyyy-MM-dd or yyyy/MM/dd of a day that exists, as yyyy-MM-dd; empty otherwise.
QString PlainDate(const QString &text) {
  static const QRegularExpression form(QStringLiteral("^([0-9]{4})([-/])([0-9]{2})\\2([0-9]{2})$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch())
    return {};
  const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
  return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

bool IsYearFrame(int majorVersion, const QString &id) {
  return id == QLatin1String("TYER") || (majorVersion == 4 && id == QLatin1String("TDRC"));
}

TYearFrameText YearFrameText(int majorVersion, const QString &id, const QString &text) {
  if (!IsYearFrame(majorVersion, id) || text.isEmpty())
    return {text, false};
  const bool timestamp = id == QLatin1String("TDRC");
  if (timestamp ? IsTimestamp(text) : IsBareYear(text))
    return {text, false};
  const QString trimmed = text.trimmed();
  if (timestamp) {
    const QString date = PlainDate(trimmed);
    if (!date.isEmpty())
      return {date, false};
  }
  const QString year = OneYear(trimmed);
  if (year.isEmpty())
    return {text, true};
  return {year, false};
}
