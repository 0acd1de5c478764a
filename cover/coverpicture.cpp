// The cover picture's type and file name, and PrepareCoverPicture, which hands the picture to the
// picture module (coverimage.h) once it is found to be a JPEG or PNG.
#include "cover/coverpicture.h"

#include "cover/coverimage.h"
#include "messages/format.h"
#include "messages/str.h"
#include "shared/sidemodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The picture module: looked for beside the program, then where an installation keeps it
// (lib/quarrow under the prefix of bin/). Null when it cannot be loaded, with the reasons in
// error.
const TCoverImage *CoverImage(QString &error) {
  static TSideModule module(kCoverImageModule, kCoverImageInterface);
  const QDir program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  QStringList reasons;
  for (const QString &folder :
       {program.path(), QDir::cleanPath(program.filePath(QStringLiteral("../lib/quarrow")))}) {
    std::string reason;
    const auto *table =
        module.TableAs<TCoverImage>(QFile::encodeName(folder).toStdString(), reason);
    if (table)
      return table;
    reasons << QString::fromLocal8Bit(reason.c_str());
  }
  error = str::Format(str::_txt_s_CoverNoImageModule, {reasons.join(QStringLiteral("; "))});
  return nullptr;
}

} // namespace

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
  const TCoverImage *image = CoverImage(error);
  return image && image->Prepare(bytes, mime, maxSide, picture, error);
}
