// Shortening names to the file system's limit; see namelength.h.
#include "naming/namelength.h"

#include <QFile>
#include <QTextBoundaryFinder>

int NameBytes(const QString &name) {
  // The name's size in bytes in Qt's local file name encoding.
  return static_cast<int>(QFile::encodeName(name).size());
}

QString FitName(const QString &stem, const QString &suffix) {
  const int room = MaxNameBytes - NameBytes(suffix);
  if (NameBytes(stem) <= room)
    return stem + suffix;
  // The loop walks grapheme boundaries and adds each cluster's bytes, stopping at the first
  // cluster that would overflow `room`. For example, with 3-byte kana and a room of 251 bytes, 83
  // kana are kept.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
  qsizetype cut = 0;
  int bytes = 0;
  for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
    const int more = NameBytes(stem.mid(cut, next - cut));
    if (bytes + more > room)
      break;
    bytes += more;
    cut = next;
  }
  return stem.left(cut) + suffix;
}
