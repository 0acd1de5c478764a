// An APEv2 tag of the tests' own making, to append to real audio: the items, then a footer that
// counts them (no header), as the reader finds it at a file's end or before an ID3v1 tag.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <utility>
#include <vector>

namespace testsupport {

inline QByteArray ApeV2Tag(const std::vector<std::pair<QByteArray, QByteArray>> &items) {
  QByteArray body;
  for (const auto &[key, value] : items) {
    char le[4];
    qToLittleEndian<quint32>(static_cast<quint32>(value.size()), le);
    body.append(le, 4);
    body.append(QByteArray(4, '\0'));
    body.append(key).append('\0').append(value);
  }
  QByteArray footer("APETAGEX");
  char le[4];
  for (const quint32 v :
       {2000u, static_cast<quint32>(body.size() + 32), static_cast<quint32>(items.size()), 0u}) {
    qToLittleEndian<quint32>(v, le);
    footer.append(le, 4);
  }
  footer.append(QByteArray(8, '\0'));
  return body + footer;
}

} // namespace testsupport
