// kplflac: the input plug-in for FLAC files. libFLAC is mapped only by its decoder module
// (flacdecoder.cpp).
#include "plugin-flac/strflac.h"
#include "plugin-input/inputplugin.h"

const TInputPluginInfo &InputPlugin() {
  static const TInputPluginInfo info{
      strflac::_flac_PluginName,
      100,
      {{strflac::_flac_FileTypeExtension, strflac::_flac_FileTypeDescription}},
      strflac::_txt_dlg_caption,
      strflac::_txt_library,
      "kplflac-decoder.so"};
  return info;
}
