// Reading one text item of an APEv2 tag at the end of a file (Monkey's Audio, WavPack, Musepack
// files keep their tags there), without any codec: the footer, then the items it counts.
#pragma once

#include <QByteArray>
#include <QString>

// The value of the text item named key (compared without regard to case, as APEv2 keys are) of
// the APEv2 tag at the end of fileName or just before an ID3v1 tag there, as its UTF-8 bytes.
// False when the file has no such tag, the tag is malformed, or it holds no text item of that
// name.
bool ReadApeV2TextItem(const QString &fileName, const QByteArray &key, QByteArray &value);
