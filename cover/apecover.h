// The front cover in an APEv2 tag at the end of a file (Monkey's Audio, WavPack): the binary item
// "Cover Art (Front)", whose value is a file name, a NUL and the picture's bytes.
#pragma once

#include <QByteArray>
#include <QString>

// The picture's bytes; empty when the file has no APEv2 tag, the tag no such item, or the tag is
// damaged. An ID3v1 tag after the APEv2 tag is allowed for.
QByteArray ReadApeFrontCover(const QString &path);
