// The APEv2 footer and item walk, over a file or over bytes alike.
#include "apetag/apev2tag.h"

#include "platform/regularfile.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

constexpr qint64 kFooterSize = 32;
constexpr qint64 kId3v1Size = 128;
// What is read from a file's end to find the footer: the footer, and an ID3v1 tag after it.
constexpr qint64 kTailSize = kFooterSize + kId3v1Size;
// More than any tag a player writes (cover pictures included); a larger count is a broken file.
constexpr quint32 kMaxTagSize = 64u << 20;

quint32 Le32(const char *p) {
  return qFromLittleEndian<quint32>(p);
}

// Where the tag's items lie, counted from the start of the file's last bytes given to
// LocateTag (negative: before them), their length and count.
struct TTagPlace {
  qint64 ItemsAt = 0;
  quint32 ItemsSize = 0;
  quint32 Count = 0;
};

bool ReadFooter(const QByteArray &tail, qint64 end, TTagPlace &place) {
  if (end < kFooterSize)
    return false;
  const char *footer = tail.constData() + end - kFooterSize;
  if (std::memcmp(footer, "APETAGEX", 8) != 0)
    return false;
  // The size counts the items and the footer, not a header that may stand before them.
  const quint32 size = Le32(footer + 12);
  if (size < kFooterSize || size > kMaxTagSize)
    return false;
  place.ItemsAt = end - size;
  place.ItemsSize = size - kFooterSize;
  place.Count = Le32(footer + 16);
  return true;
}

// The tag whose footer ends the file's last bytes tail, or stands just before an ID3v1 tag there.
std::optional<TTagPlace> LocateTag(const QByteArray &tail) {
  TTagPlace place;
  const qint64 n = tail.size();
  if (ReadFooter(tail, n, place))
    return place;
  if (n >= kId3v1Size && tail.sliced(n - kId3v1Size).startsWith("TAG") &&
      ReadFooter(tail, n - kId3v1Size, place))
    return place;
  return std::nullopt;
}

bool FindItem(const QByteArray &items, quint32 count, const QByteArray &key, TApeV2ItemType type,
              QByteArray &value) {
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
    if (static_cast<int>((flags >> 1) & 3) == static_cast<int>(type) &&
        itemKey.compare(key, Qt::CaseInsensitive) == 0) {
      value = QByteArray(valueStart, static_cast<qsizetype>(valueSize));
      return true;
    }
    p = valueStart + valueSize;
  }
  return false;
}

// Exactly size bytes of fd from offset, or false.
bool ReadAt(int fd, qint64 offset, qint64 size, QByteArray &bytes) {
  bytes.resize(static_cast<qsizetype>(size));
  qint64 done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes.data() + done, static_cast<std::size_t>(size - done),
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += got;
  }
  return true;
}

} // namespace

bool ReadApeV2Item(const TRegularFile &file, const QByteArray &key, TApeV2ItemType type,
                   QByteArray &value) {
  if (!file.IsOpen())
    return false;
  const qint64 tailStart = std::max<qint64>(0, file.Size() - kTailSize);
  QByteArray tail;
  if (!ReadAt(file.Descriptor(), tailStart, file.Size() - tailStart, tail))
    return false;
  const std::optional<TTagPlace> place = LocateTag(tail);
  if (!place || tailStart + place->ItemsAt < 0)
    return false;
  QByteArray items;
  return ReadAt(file.Descriptor(), tailStart + place->ItemsAt, place->ItemsSize, items) &&
         FindItem(items, place->Count, key, type, value);
}

bool ReadApeV2Item(const QString &fileName, const QByteArray &key, TApeV2ItemType type,
                   QByteArray &value) {
  return ReadApeV2Item(TRegularFile(fileName), key, type, value);
}
