// kplflac: the input plug-in for FLAC files, decoded by libFLAC.
#include "plugin-flac/flacstream.h"
#include "plugin-flac/strflac.h"
#include "plugin-input/inputplugin.h"

#include <FLAC/format.h>

const TInputPluginInfo &InputPlugin() {
  static const TInputPluginInfo info{
      strflac::_flac_PluginName,
      100,
      {{strflac::_flac_FileTypeExtension, strflac::_flac_FileTypeDescription}},
      strflac::_txt_dlg_caption,
      strflac::_txt_library,
      [] { return QString::fromUtf8(FLAC__VERSION_STRING); },
      [](const char *fileName, const TInputFileType &) -> std::unique_ptr<TInputStream> {
        return TFlacStream::Open(fileName);
      }};
  return info;
}
