// APEv2 front cover: the tag's binary item, whose value is a file name, a NUL and the bytes.
#include "cover/apecover.h"

#include "apetag/apev2tag.h"
#include "platform/regularfile.h"

namespace {

const QByteArray kFrontCoverKey = QByteArrayLiteral("Cover Art (Front)");

QByteArray PictureOf(const QByteArray &item) {
  const qsizetype nul = item.indexOf('\0');
  return nul < 0 ? QByteArray() : item.sliced(nul + 1);
}

} // namespace

QByteArray ReadApeFrontCover(const QString &path) {
  // Read through the checked descriptor's name, so that a FIFO or a device is never opened.
  const TRegularFile file(path);
  if (!file.IsOpen())
    return {};
  QByteArray item;
  return ReadApeV2Item(file.DescriptorPath(), kFrontCoverKey, TApeV2ItemType::Binary, item)
             ? PictureOf(item)
             : QByteArray();
}
