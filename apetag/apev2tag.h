// Reading one item of an APEv2 tag at the end of a file (Monkey's Audio, WavPack, Musepack files
// keep their tags there), without any codec: the footer, then the items it counts.
#pragma once

#include <QByteArray>
#include <QString>

class TRegularFile;

// An item's kind, as bits 1-2 of its flags give it.
enum class TApeV2ItemType { Text = 0, Binary = 1, Locator = 2 };

// The value of the item named key (compared without regard to case, as APEv2 keys are) and of
// the given kind, in the APEv2 tag at the end of the open file or just before an ID3v1 tag there.
// Reads the file's last bytes and the items its footer counts, never more than a tag may hold.
// False when the file has no such tag, the tag is malformed, or it holds no such item.
bool ReadApeV2Item(const TRegularFile &file, const QByteArray &key, TApeV2ItemType type,
                   QByteArray &value);
// The same from the file at fileName, opened as a TRegularFile: nothing but a regular file is read.
bool ReadApeV2Item(const QString &fileName, const QByteArray &key, TApeV2ItemType type,
                   QByteArray &value);

// A text item's UTF-8 bytes.
inline bool ReadApeV2TextItem(const TRegularFile &file, const QByteArray &key, QByteArray &value) {
  return ReadApeV2Item(file, key, TApeV2ItemType::Text, value);
}
inline bool ReadApeV2TextItem(const QString &fileName, const QByteArray &key, QByteArray &value) {
  return ReadApeV2Item(fileName, key, TApeV2ItemType::Text, value);
}
