// APEv2 front cover: the tag's binary item, whose value is a file name, a NUL and the bytes.
#include "cover/apecover.h"

#include "cuesheet/apev2tag.h"

namespace {

const QByteArray kFrontCoverKey = QByteArrayLiteral("Cover Art (Front)");

QByteArray PictureOf(const QByteArray &item) {
  const qsizetype nul = item.indexOf('\0');
  return nul < 0 ? QByteArray() : item.sliced(nul + 1);
}

} // namespace

QByteArray FindApeFrontCover(const QByteArray &tail) {
  QByteArray item;
  return FindApeV2Item(tail, kFrontCoverKey, TApeV2ItemType::Binary, item) ? PictureOf(item)
                                                                           : QByteArray();
}

QByteArray ReadApeFrontCover(const QString &path) {
  QByteArray item;
  return ReadApeV2Item(path, kFrontCoverKey, TApeV2ItemType::Binary, item) ? PictureOf(item)
                                                                           : QByteArray();
}
