// Checking, scaling and encoding a cover picture with QImageReader and QImageWriter.
#include "cover/coverpicture.h"

#include "messages/format.h"
#include "messages/str.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

QString TCoverPicture::CopyFileName() const {
  return OriginalMimeType == QLatin1String("image/png") ? QStringLiteral("cover.png")
                                                         : QStringLiteral("cover.jpg");
}

QString CoverMimeType(const QByteArray &bytes) {
  if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
    return QStringLiteral("image/jpeg");
  if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
    return QStringLiteral("image/png");
  return {};
}

bool PrepareCoverPicture(const QByteArray &bytes, int maxSide, TCoverPicture &picture,
                         QString &error) {
  const QString mime = CoverMimeType(bytes);
  if (mime.isEmpty()) {
    error = str::_txt_CoverNotImage;
    return false;
  }
  // libjpeg decodes a JPEG cut short in its picture data with a warning, filling the rest grey;
  // such a file ends without the end-of-image marker after its last scan (entropy-coded data
  // never holds either marker).
  if (mime == QLatin1String("image/jpeg") &&
      bytes.lastIndexOf(QByteArray("\xFF\xD9", 2)) < bytes.lastIndexOf(QByteArray("\xFF\xDA", 2))) {
    error = str::Format(str::_txt_s_CoverUnreadable, {QStringLiteral("JPEG EOI")});
    return false;
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, mime == QLatin1String("image/png") ? "png" : "jpeg");
  // A whole decode: a picture cut short or damaged is found here, not in the player.
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    error = str::Format(str::_txt_s_CoverUnreadable, {reader.errorString()});
    return false;
  }
  picture = TCoverPicture();
  picture.Original = bytes;
  picture.OriginalMimeType = mime;
  picture.OriginalSize = image.size();
  if (maxSide <= 0 || std::max(image.width(), image.height()) <= maxSide) {
    picture.Bytes = bytes;
    picture.MimeType = mime;
    picture.Size = image.size();
    return true;
  }
  QImage scaled = image.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
  if (scaled.hasAlphaChannel()) {
    // JPEG has no transparency: what was transparent shows as white, as on a page.
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, scaled);
    painter.end();
    scaled = flat;
  }
  QByteArray jpeg;
  QBuffer out(&jpeg);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(CoverJpegQuality);
  if (!writer.write(scaled)) {
    error = str::_txt_CoverNotEncoded;
    return false;
  }
  picture.Bytes = jpeg;
  picture.MimeType = QStringLiteral("image/jpeg");
  picture.Size = scaled.size();
  picture.Scaled = true;
  return true;
}
