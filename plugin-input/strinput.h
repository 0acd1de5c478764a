// The texts every input plug-in shares: its about page's, and the failure to load a module.
#pragma once

#include <QString>

namespace strinput {

inline const QString _txt_lblFileVersion = QStringLiteral("バージョン：");
inline const QString _txt_lblFileDescription = QStringLiteral("説    明：");
inline const QString _txt_lblComments = QStringLiteral("コメント：");
inline const QString _txt_s_lblLibraryVer = QStringLiteral("%1バージョン ：");
inline const QString _txt_btnOK = QStringLiteral("OK");
// Written to standard error when a module beside the plug-in cannot be loaded: the loader's
// reason, which names the file.
inline const QString _err_s_Module = QStringLiteral("プラグインのモジュールを読み込めない : %1");
// The about page's library version when the decoder module cannot be loaded.
inline const QString _txt_LibraryMissing = QStringLiteral("(デコーダーのモジュールがない)");

} // namespace strinput
