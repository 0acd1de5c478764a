// TCoverPicture: a picture ready for an APIC frame. Its bytes are checked to be a JPEG or PNG
// that Qt decodes; a picture whose longest side exceeds the limit is scaled down (smooth) and
// stored as JPEG, any other is kept byte for byte.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Quality of a scaled picture's JPEG.
constexpr int CoverJpegQuality = 90;

struct TCoverPicture {
  QByteArray Bytes;   // what the tag stores
  QString MimeType;   // "image/jpeg" or "image/png"
  QSize Size;         // of the stored picture
  QByteArray Original; // the source's bytes as found (what a copy of the cover holds)
  QString OriginalMimeType;
  QSize OriginalSize;
  bool Scaled = false;

  bool IsNull() const { return Bytes.isEmpty(); }
  // "cover.jpg" or "cover.png" for the original's type.
  QString CopyFileName() const;
};

// The MIME type that the bytes' signature names: "image/jpeg", "image/png", or empty.
QString CoverMimeType(const QByteArray &bytes);

// Makes the tag's picture from a source's bytes. maxSide: the longest side allowed in pixels, 0
// for no limit. False, with error set to the reason, when the bytes are not a JPEG or PNG that Qt
// decodes whole, or the scaled picture cannot be encoded.
bool PrepareCoverPicture(const QByteArray &bytes, int maxSide, TCoverPicture &picture,
                         QString &error);
