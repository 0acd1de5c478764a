// The texts of the FLAC plug-in, the ones it reports to its host and shows on its about page.
#pragma once

#include <QString>

namespace strflac {

inline constexpr char _flac_PluginName[] = "FLAC Wave Stream";
inline constexpr char _flac_FileTypeDescription[] = "FLAC File";
inline constexpr char _flac_FileTypeExtension[] = ".flac";
inline const QString _txt_dlg_caption = QStringLiteral("FLAC(.flac)ファイル用プラグイン");
inline const QString _txt_library = QStringLiteral("libFLAC");

} // namespace strflac
