// APEv2 front cover: the footer at the file's end (or before an ID3v1 tag), then the items.
#include "cover/apecover.h"

#include <QFile>
#include <cstring>

namespace {

constexpr qint64 FooterSize = 32;
constexpr qint64 ID3v1Size = 128;
// Larger tags are not read: no cover picture is that big, and a damaged size must not make the
// program allocate whatever it says.
constexpr quint32 MaxTagSize = 64u << 20;

quint32 U32(const char *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<quint32>(b[3]) << 24);
}

struct TFooter {
  quint32 Size = 0;  // items and footer, without a header
  quint32 Count = 0; // items
};

bool ReadFooter(const char *p, TFooter &footer) {
  if (std::memcmp(p, "APETAGEX", 8) != 0)
    return false;
  footer.Size = U32(p + 12);
  footer.Count = U32(p + 16);
  return footer.Size >= FooterSize && footer.Size <= MaxTagSize;
}

QByteArray CoverItem(const QByteArray &items, quint32 count) {
  static const QByteArray key("cover art (front)");
  qsizetype at = 0;
  for (quint32 i = 0; i < count; ++i) {
    if (items.size() - at < 8)
      return {};
    const quint32 size = U32(items.constData() + at);
    const quint32 flags = U32(items.constData() + at + 4);
    const qsizetype keyStart = at + 8;
    const qsizetype keyEnd = items.indexOf('\0', keyStart);
    if (keyEnd < 0 || size > static_cast<quint64>(items.size() - keyEnd - 1))
      return {};
    const QByteArray itemKey = items.mid(keyStart, keyEnd - keyStart).toLower();
    const qsizetype value = keyEnd + 1;
    // Binary items only (flag bits 1-2 = 1): the value is a file name, a NUL and the bytes.
    if (itemKey == key && ((flags >> 1) & 3) == 1) {
      const qsizetype nul = items.indexOf('\0', value);
      if (nul < 0 || nul >= value + size)
        return {};
      return items.mid(nul + 1, value + size - nul - 1);
    }
    at = value + size;
  }
  return {};
}

// Where the footer ends in a file of `size` bytes whose last bytes are `tail`: at the end, or
// before an ID3v1 tag.
qint64 FooterAt(const QByteArray &tail, TFooter &footer) {
  const qint64 n = tail.size();
  if (n >= FooterSize && ReadFooter(tail.constData() + n - FooterSize, footer))
    return n - FooterSize;
  if (n >= FooterSize + ID3v1Size && tail.sliced(n - ID3v1Size).startsWith("TAG") &&
      ReadFooter(tail.constData() + n - ID3v1Size - FooterSize, footer))
    return n - ID3v1Size - FooterSize;
  return -1;
}

} // namespace

QByteArray FindApeFrontCover(const QByteArray &tail) {
  TFooter footer;
  const qint64 at = FooterAt(tail, footer);
  if (at < 0)
    return {};
  const qint64 items = at + FooterSize - footer.Size;
  if (items < 0)
    return {};
  return CoverItem(tail.mid(items, footer.Size - FooterSize), footer.Count);
}

QByteArray ReadApeFrontCover(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const qint64 size = file.size();
  const qint64 tailSize = std::min(size, FooterSize + ID3v1Size);
  if (!file.seek(size - tailSize))
    return {};
  const QByteArray tail = file.read(tailSize);
  TFooter footer;
  const qint64 at = FooterAt(tail, footer);
  if (at < 0)
    return {};
  const qint64 footerPos = size - tailSize + at;
  const qint64 items = footerPos + FooterSize - footer.Size;
  if (items < 0 || !file.seek(items))
    return {};
  const QByteArray block = file.read(footer.Size - FooterSize);
  if (block.size() != static_cast<qsizetype>(footer.Size - FooterSize))
    return {};
  return CoverItem(block, footer.Count);
}
