// kplwavpack: the input plug-in for WavPack files. libwavpack is mapped only by its decoder
// module (wavpackdecoder.cpp).
#include "plugin-input/inputplugin.h"
#include "plugin-wavpack/strwavpack.h"

const TInputPluginInfo &InputPlugin() {
  static const TInputPluginInfo info{
      strwavpack::_wv_PluginName,
      100,
      {{strwavpack::_wv_FileTypeExtension, strwavpack::_wv_FileTypeDescription}},
      strwavpack::_txt_dlg_caption,
      strwavpack::_txt_library,
      "kplwavpack-decoder.so"};
  return info;
}
