// The update counts line, written and read back.
#include "update/updatecounts.h"

#include "messages/format.h"
#include "messages/str.h"

#include <QRegularExpression>

QString UpdateCountsLine(const TUpdateCounts &counts) {
  return str::Format(str::_log_ddd_UpdateCounts, {counts.Kept, counts.Made, counts.Replaced});
}

std::optional<TUpdateCounts> ParseUpdateCountsLine(const QString &line) {
  static const QRegularExpression pattern(
      u'^' +
      QRegularExpression::escape(str::_log_ddd_UpdateCounts)
          .replace(QStringLiteral("\\%d"), QStringLiteral("([0-9]+)")) +
      u'$');
  const QRegularExpressionMatch match = pattern.match(line);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  return TUpdateCounts{match.captured(1).toInt(), match.captured(2).toInt(),
                       match.captured(3).toInt()};
}
