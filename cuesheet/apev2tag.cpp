// The APEv2 footer and item walk.
#include "cuesheet/apev2tag.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace {

constexpr qint64 kFooterSize = 32;
constexpr qint64 kId3v1Size = 128;
// More than any tag a player writes (cover pictures included); a larger count is a broken file.
constexpr quint32 kMaxTagSize = 64u << 20;
constexpr quint32 kItemTypeMask = 0x6; // bits 1-2: 0 UTF-8 text, 1 binary, 2 locator

quint32 Le32(const char *p) {
  return qFromLittleEndian<quint32>(p);
}

// The footer's tag size (items and footer) and item count, when a footer ends at end.
bool ReadFooter(QFile &file, qint64 end, quint32 &size, quint32 &count) {
  if (end < kFooterSize || !file.seek(end - kFooterSize))
    return false;
  char footer[kFooterSize];
  if (file.read(footer, kFooterSize) != kFooterSize || std::memcmp(footer, "APETAGEX", 8) != 0)
    return false;
  size = Le32(footer + 12);
  count = Le32(footer + 16);
  return size >= kFooterSize && size <= kMaxTagSize && static_cast<qint64>(size) <= end;
}

} // namespace

bool ReadApeV2TextItem(const QString &fileName, const QByteArray &key, QByteArray &value) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  qint64 end = file.size();
  quint32 size = 0, count = 0;
  if (!ReadFooter(file, end, size, count)) {
    // An ID3v1 tag may follow the APEv2 tag.
    if (end < kId3v1Size || !file.seek(end - kId3v1Size) || !file.read(3).startsWith("TAG"))
      return false;
    end -= kId3v1Size;
    if (!ReadFooter(file, end, size, count))
      return false;
  }
  // The size counts the items and the footer, not a header that may stand before them.
  const qint64 itemsStart = end - size;
  if (!file.seek(itemsStart))
    return false;
  const QByteArray items = file.read(size - kFooterSize);
  if (items.size() != static_cast<qint64>(size - kFooterSize))
    return false;
  const char *p = items.constData();
  const char *const limit = p + items.size();
  for (quint32 i = 0; i < count && limit - p >= 9; ++i) {
    const quint32 valueSize = Le32(p);
    const quint32 flags = Le32(p + 4);
    const char *name = p + 8;
    const void *nul = std::memchr(name, 0, static_cast<std::size_t>(limit - name));
    if (nul == nullptr)
      return false;
    const char *valueStart = static_cast<const char *>(nul) + 1;
    if (static_cast<quint64>(limit - valueStart) < valueSize)
      return false;
    const QByteArray itemKey(name, static_cast<const char *>(nul) - name);
    if ((flags & kItemTypeMask) == 0 && itemKey.compare(key, Qt::CaseInsensitive) == 0) {
      value = QByteArray(valueStart, static_cast<qsizetype>(valueSize));
      return true;
    }
    p = valueStart + valueSize;
  }
  return false;
}
