// The texts of the FFmpeg plug-in, the ones it reports to its host and shows on its about page.
#pragma once

#include <QString>

namespace strffmpeg {

inline constexpr char _ff_PluginName[] = "FFmpeg Lossless Wave Stream";
inline constexpr char _ff_tta_Description[] = "TTA (True Audio) File";
inline constexpr char _ff_tta_Extension[] = ".tta";
inline constexpr char _ff_alac_Description[] = "Apple Lossless (ALAC) File";
inline constexpr char _ff_alac_Extension[] = ".m4a";
inline constexpr char _ff_w64_Description[] = "Sony Wave64 File";
inline constexpr char _ff_w64_Extension[] = ".w64";
inline constexpr char _ff_aiff_Description[] = "AIFF File";
inline constexpr char _ff_aiff_Extension[] = ".aiff";
inline constexpr char _ff_aif_Extension[] = ".aif";
inline const QString _txt_dlg_caption =
    QStringLiteral("TTA/ALAC/Wave64/AIFFファイル用プラグイン");
inline const QString _txt_library = QStringLiteral("FFmpeg");

} // namespace strffmpeg
