// kplffmpeg: the input plug-in for the lossless formats FFmpeg decodes bit-exactly: TTA, ALAC
// (.m4a), WAVE64 and AIFF. FFmpeg itself is mapped only by its decoder module
// (ffmpegdecoder.cpp).
#include "plugin-ffmpeg/strffmpeg.h"
#include "plugin-input/inputplugin.h"

const TInputPluginInfo &InputPlugin() {
  using namespace strffmpeg;
  static const TInputPluginInfo info{_ff_PluginName,
                                     100,
                                     {{_ff_tta_Extension, _ff_tta_Description},
                                      {_ff_alac_Extension, _ff_alac_Description},
                                      {_ff_w64_Extension, _ff_w64_Description},
                                      {_ff_aiff_Extension, _ff_aiff_Description},
                                      {_ff_aif_Extension, _ff_aiff_Description}},
                                     _txt_dlg_caption,
                                     _txt_library,
                                     "kplffmpeg-decoder.so"};
  return info;
}
