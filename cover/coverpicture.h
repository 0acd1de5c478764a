// TCoverPicture: a picture ready for an APIC frame. Its bytes are checked to be a JPEG or PNG
// that Qt decodes; a picture whose longest side exceeds the limit is scaled down (smooth) and
// stored as JPEG, a picture with data after its end is stored again as it decodes, any other is
// kept byte for byte.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Quality of a scaled picture's JPEG.
constexpr int CoverJpegQuality = 90;
// The most pixels decoded for one picture: a square picture of the largest longest side that the
// settings can keep unscaled. A JPEG to be scaled down is decoded at a fraction of its size, so
// only a larger one is refused.
constexpr qint64 CoverMaxDecodedPixels = qint64(10000) * 10000;

struct TCoverPicture {
  QByteArray Bytes;    // what the tag stores
  QString MimeType;    // "image/jpeg" or "image/png"
  QSize Size;          // of the stored picture
  QByteArray Original; // the source's bytes as found (what a copy of the cover holds)
  QString OriginalMimeType;
  QSize OriginalSize;
  bool Scaled = false;
  qsizetype TrailingBytes = 0; // bytes after the original's end, left out of the stored picture

  bool IsNull() const { return Bytes.isEmpty(); }
  // "cover.jpg" or "cover.png" for the original's type.
  QString CopyFileName() const;
};

// The MIME type that the bytes' signature names: "image/jpeg", "image/png", or empty.
QString CoverMimeType(const QByteArray &bytes);

// Makes the tag's picture from a source's bytes. maxSide: the longest side allowed in pixels, 0
// for no limit. False, with error set to the reason, when the bytes are not a JPEG or PNG that Qt
// decodes whole, the picture is too large to decode, the picture to store cannot be encoded, or
// the picture module that decodes it (coverimage.h, loaded on the first picture) cannot be
// loaded (_txt_s_CoverNoImageModule).
bool PrepareCoverPicture(const QByteArray &bytes, int maxSide, TCoverPicture &picture,
                         QString &error);
