// The texts the about page of every input plug-in shares.
#pragma once

#include <QString>

namespace strinput {

inline const QString _txt_lblFileVersion = QStringLiteral("バージョン：");
inline const QString _txt_lblFileDescription = QStringLiteral("説    明：");
inline const QString _txt_lblComments = QStringLiteral("コメント：");
inline const QString _txt_s_lblLibraryVer = QStringLiteral("%1バージョン ：");
inline const QString _txt_btnOK = QStringLiteral("OK");

} // namespace strinput
