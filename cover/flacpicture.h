// The front cover embedded in a FLAC file: its PICTURE metadata block of type 3, read through
// libFLAC's metadata interface.
#pragma once

#include <QByteArray>
#include <QString>

// The bytes of the file's front-cover picture (the largest, when it holds several); empty when
// the file is no FLAC file or has none.
QByteArray ReadFlacFrontCover(const QString &path);
