// The table of quarrow-coverimage.so: checking, scaling and encoding a cover picture with
// QImageReader and QImageWriter; see coverimage.h.
#include "cover/coverimage.h"

#include "messages/format.h"
#include "messages/str.h"
#include "shared/sidemodule.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

bool IsPng(const QString &mime) {
  return mime == QLatin1String("image/png");
}

// Where the JPEG data ends: just past the end-of-image marker that follows the last scan; -1 when
// the bytes end first or a segment runs past them. The marker segments are walked by their
// lengths, so an embedded thumbnail's own markers are never taken for the picture's end.
qsizetype JpegDataEnd(const QByteArray &bytes) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 2; // after the start-of-image marker
  bool inScan = false;
  while (i < n) {
    if (inScan) {
      // Entropy-coded data: 0xFF there is followed by a stuffed zero or a restart marker; any
      // other byte after it starts the next marker.
      const void *ff = std::memchr(p + i, 0xFF, static_cast<std::size_t>(n - i));
      if (ff == nullptr)
        return -1;
      i = static_cast<const unsigned char *>(ff) - p;
      if (i + 1 >= n)
        return -1;
      const unsigned char next = p[i + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        i += 2;
        continue;
      }
      if (next == 0xFF) { // a fill byte before a marker
        ++i;
        continue;
      }
      inScan = false;
    }
    if (p[i] != 0xFF)
      return -1;
    while (i + 1 < n && p[i + 1] == 0xFF)
      ++i;
    if (i + 1 >= n)
      return -1;
    const unsigned char marker = p[i + 1];
    i += 2;
    if (marker == 0xD9)
      return i;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue; // markers without a length
    if (i + 2 > n)
      return -1;
    const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
    if (length < 2 || i + length > n)
      return -1;
    i += length;
    inScan = marker == 0xDA;
  }
  return -1;
}

// Where the PNG data ends: just past the IEND chunk; -1 when the chunks end first.
qsizetype PngDataEnd(const QByteArray &bytes) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 8; // after the signature
  while (i + 12 <= n) {
    const qsizetype length = qFromBigEndian<quint32>(p + i);
    const qsizetype end = i + 12 + length;
    if (end > n)
      return -1;
    if (std::memcmp(p + i + 4, "IEND", 4) == 0)
      return end;
    i = end;
  }
  return -1;
}

// The size the decoder fills when asked for target out of full: a JPEG is decoded at 1/2, 1/4 or
// 1/8 of its size as long as that is still no smaller than the target, the rest is scaled after.
QSize DecodedSize(const QSize &full, const QSize &target, bool jpeg) {
  if (!jpeg || target == full)
    return full;
  const int ratio = std::min(full.width() / target.width(), full.height() / target.height());
  int denominator = 1;
  while (denominator < 8 && denominator * 2 <= ratio)
    denominator *= 2;
  return {(full.width() + denominator - 1) / denominator,
          (full.height() + denominator - 1) / denominator};
}

// Qt refuses by default to decode a picture of more than 128 MB (256 MB in later versions),
// which an ordinary scan exceeds. The limit is one for the whole process, so it is raised once,
// never lowered, to what the largest picture taken here needs; Prepare checks each
// picture's size against CoverMaxDecodedPixels itself before decoding it.
void RaiseDecodeLimit() {
  static const bool raised = [] {
    constexpr qint64 needMB = CoverMaxDecodedPixels * 8 / (1 << 20) + 1; // RGBA64 at most
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < needMB)
      QImageReader::setAllocationLimit(static_cast<int>(needMB));
    return true;
  }();
  (void)raised;
}

// Encodes image as "jpeg" (transparency shown as white, as on a page) or "png".
bool Encode(QImage image, const char *format, QByteArray &bytes) {
  const bool jpeg = std::strcmp(format, "jpeg") == 0;
  if (jpeg && image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    image = flat;
  }
  bytes.clear();
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, format);
  if (jpeg)
    writer.setQuality(CoverJpegQuality);
  return writer.write(image);
}

bool Prepare(const QByteArray &bytes, const QString &mime, int maxSide, TCoverPicture &picture,
             QString &error) {
  const bool png = IsPng(mime);
  // libjpeg decodes a JPEG cut short in its picture data with a warning, filling the rest grey;
  // such a file ends without its end marker. What follows the end marker is no part of the
  // picture and never goes into a tag.
  const qsizetype end = png ? PngDataEnd(bytes) : JpegDataEnd(bytes);
  if (end < 0) {
    error = str::Format(str::_txt_s_CoverUnreadable,
                        {png ? QStringLiteral("PNG IEND") : QStringLiteral("JPEG EOI")});
    return false;
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, png ? "png" : "jpeg");
  const QSize full = reader.size();
  if (full.isEmpty()) {
    error = str::Format(str::_txt_s_CoverUnreadable, {reader.errorString()});
    return false;
  }
  const bool scale = maxSide > 0 && std::max(full.width(), full.height()) > maxSide;
  QSize target = scale ? full.scaled(maxSide, maxSide, Qt::KeepAspectRatio) : full;
  target = target.expandedTo(QSize(1, 1));
  // Up to the largest picture that a longest-side setting can keep unscaled; a JPEG to be scaled
  // down is decoded at a fraction of its size.
  const QSize decoded = DecodedSize(full, target, !png);
  if (qint64(decoded.width()) * decoded.height() > CoverMaxDecodedPixels) {
    error = str::Format(str::_txt_dd_CoverTooLarge, {full.width(), full.height()});
    return false;
  }
  RaiseDecodeLimit();
  if (scale && !png) {
    // The JPEG decoder scales while it decodes; a quality above its threshold makes it finish
    // the scaling smoothly.
    reader.setScaledSize(target);
    reader.setQuality(100);
  }
  // A whole decode: a picture cut short or damaged is found here, not in the player.
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    error = str::Format(str::_txt_s_CoverUnreadable, {reader.errorString()});
    return false;
  }
  picture = TCoverPicture();
  picture.Original = bytes;
  picture.OriginalMimeType = mime;
  picture.OriginalSize = full;
  if (!scale && end == bytes.size()) {
    picture.Bytes = bytes;
    picture.MimeType = mime;
    picture.Size = image.size();
    return true;
  }
  if (scale) {
    if (image.size() != target)
      image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!Encode(image, "jpeg", picture.Bytes)) {
      error = str::_txt_CoverNotEncoded;
      return false;
    }
    picture.MimeType = QStringLiteral("image/jpeg");
    picture.Scaled = true;
  } else {
    // Data after the picture's end: the decoded picture is stored again in its own format.
    if (!Encode(image, png ? "png" : "jpeg", picture.Bytes)) {
      error = str::_txt_CoverNotReencoded;
      return false;
    }
    picture.MimeType = mime;
    picture.TrailingBytes = bytes.size() - end;
  }
  picture.Size = image.size();
  return true;
}

const TCoverImage kCoverImage{Prepare};

} // namespace

QUARROW_SIDE_MODULE(kCoverImageInterface, &kCoverImage)
