// Matching log lines against the message table; see climessagematch.h.
#include "cli/climessagematch.h"

#include "messages/str.h"

#include <QRegularExpression>
#include <vector>

namespace {

// The pattern that matches every filling of fmt, one capture per placeholder.
QRegularExpression MessagePattern(const QString &fmt) {
  // Literal text is collected and escaped as one piece before each capture, so characters such as
  // "." or "(" in a message match only themselves. The pattern is anchored at both ends.
  QString pattern = QStringLiteral("^");
  QString literal;
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    // A "%" as the last character stays literal text.
    if (fmt.at(i) != u'%' || i + 1 >= fmt.size()) {
      literal += fmt.at(i);
      continue;
    }
    if (fmt.at(i + 1) == u'%') {
      literal += u'%';
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    // Flags, width and precision are skipped, so "%08X" reaches the conversion letter X and
    // captures hexadecimal digits.
    while (j < fmt.size() && QStringLiteral("-0123456789.").contains(fmt.at(j))) {
      ++j;
    }
    // A placeholder that runs out before its conversion letter is kept as literal text.
    if (j >= fmt.size()) {
      literal += fmt.mid(i);
      break;
    }
    const QChar conv = fmt.at(j);
    pattern += QRegularExpression::escape(literal);
    literal.clear();
    if (conv == u'd' || conv == u'i') {
      pattern += QStringLiteral("(-?[0-9]+)");
    } else if (conv == u'u') {
      pattern += QStringLiteral("([0-9]+)");
    } else if (conv == u'x' || conv == u'X') {
      pattern += QStringLiteral("([0-9A-Fa-f]+)");
    } else if (conv == u'c') {
      pattern += QStringLiteral("(.)");
    } else {
      // %s and any other letter capture anything, greedily. For example, "File %s (%d)" against
      // "File a.wav (3)" yields "a.wav" and "3".
      pattern += QStringLiteral("(.*)");
    }
    i = j;
  }
  pattern += QRegularExpression::escape(literal) + u'$';
  return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

std::optional<QStringList> MatchMessage(const QString &fmt, const QString &text) {
  const QRegularExpressionMatch match = MessagePattern(fmt).match(text);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  // The first captured text is the whole match, which is dropped so only the placeholder values
  // remain.
  QStringList values = match.capturedTexts();
  values.removeFirst();
  return values;
}

bool IsErrorMessage(const QString &text) {
  // The error patterns are compiled once, on the first call, and the scan stops at the first
  // match.
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> result;
    for (const str::MessageEntry &entry : str::AllMessages()) {
      if (QLatin1String(entry.id).startsWith(QLatin1String("_err_"))) {
        result.push_back(MessagePattern(*entry.text));
      }
    }
    return result;
  }();
  for (const QRegularExpression &pattern : patterns) {
    if (pattern.match(text).hasMatch()) {
      return true;
    }
  }
  return false;
}
