// FLAC front cover through FLAC__metadata_get_picture.
#include "cover/flacpicture.h"

#include "platform/regularfile.h"

#include <FLAC/metadata.h>

#include <QFile>
#include <climits>

QByteArray ReadFlacFrontCover(const QString &path) {
  // libFLAC opens by name: it is given the checked descriptor's name, so it never opens a FIFO
  // or reads a device.
  const TRegularFile file(path);
  if (!file.IsOpen())
    return {};
  FLAC__StreamMetadata *picture = nullptr;
  const QByteArray name = QFile::encodeName(file.DescriptorPath());
  if (!FLAC__metadata_get_picture(name.constData(), &picture,
                                  FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER, nullptr, nullptr,
                                  UINT_MAX, UINT_MAX, UINT_MAX, UINT_MAX) ||
      !picture)
    return {};
  const FLAC__StreamMetadata_Picture &p = picture->data.picture;
  QByteArray bytes(reinterpret_cast<const char *>(p.data), static_cast<qsizetype>(p.data_length));
  FLAC__metadata_object_delete(picture);
  return bytes;
}
