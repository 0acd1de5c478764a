// The texts of the WavPack plug-in, the ones it reports to its host and shows on its about page.
#pragma once

#include <QString>

namespace strwavpack {

inline constexpr char _wv_PluginName[] = "WavPack Wave Stream";
inline constexpr char _wv_FileTypeDescription[] = "WavPack File";
inline constexpr char _wv_FileTypeExtension[] = ".wv";
inline const QString _txt_dlg_caption = QStringLiteral("WavPack(.wv)ファイル用プラグイン");
inline const QString _txt_library = QStringLiteral("libwavpack");

} // namespace strwavpack
