// kplwavpack: the input plug-in for WavPack files, decoded by libwavpack.
#include "plugin-input/inputplugin.h"
#include "plugin-wavpack/strwavpack.h"
#include "plugin-wavpack/wavpackstream.h"

#include <wavpack/wavpack.h>

const TInputPluginInfo &InputPlugin() {
  static const TInputPluginInfo info{
      strwavpack::_wv_PluginName,
      100,
      {{strwavpack::_wv_FileTypeExtension, strwavpack::_wv_FileTypeDescription}},
      strwavpack::_txt_dlg_caption,
      strwavpack::_txt_library,
      [] { return QString::fromUtf8(WavpackGetLibraryVersionString()); },
      [](const char *fileName, const TInputFileType &) -> std::unique_ptr<TInputStream> {
        return TWavPackStream::Open(fileName);
      }};
  return info;
}
