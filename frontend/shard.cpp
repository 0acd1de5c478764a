// Shares of a shelf; see shard.h.
#include "frontend/shard.h"

#include <QRegularExpression>
#include <cstdint>

// The pattern allows at most five digits on each side, so toInt cannot overflow before the range
// check; "0/3", "4/3" and "1/0" are refused.
std::optional<TShard> ParseShard(const QString &text) {
  if (text.isEmpty())
    return TShard{};
  static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})/([0-9]{1,5})$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch())
    return std::nullopt;
  const int index = match.captured(1).toInt();
  const int count = match.captured(2).toInt();
  if (count < 1 || count > 10000 || index < 1 || index > count)
    return std::nullopt;
  return TShard{index, count};
}

int ShardOf(const QString &relativePath, int count) {
  QString path = relativePath;
  // Backslashes become '/', so a path listed in either form hashes alike and lands in the same
  // share on any machine.
  path.replace(u'\\', u'/');
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : path.toUtf8()) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  // A count of 0 or less is taken as 1, giving share 1; otherwise the remainder plus 1 lies in
  // 1..count.
  return static_cast<int>(hash % static_cast<std::uint64_t>(count > 0 ? count : 1)) + 1;
}

QStringList EntriesOfShard(const QStringList &entries, const TShard &shard) {
  // With one share everything is taken and nothing is hashed.
  if (shard.Count <= 1)
    return entries;
  QStringList taken;
  for (const QString &entry : entries)
    if (ShardOf(entry, shard.Count) == shard.Index)
      taken << entry;
  return taken;
}
