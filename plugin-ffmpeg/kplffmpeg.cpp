// kplffmpeg: the input plug-in for the lossless formats FFmpeg decodes bit-exactly: TTA, ALAC
// (.m4a), WAVE64 and AIFF.
#include "plugin-ffmpeg/ffmpegstream.h"
#include "plugin-ffmpeg/strffmpeg.h"
#include "plugin-input/inputplugin.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

const TInputPluginInfo &InputPlugin() {
  using namespace strffmpeg;
  static const TInputPluginInfo info{
      _ff_PluginName,
      100,
      {{_ff_tta_Extension, _ff_tta_Description},
       {_ff_alac_Extension, _ff_alac_Description},
       {_ff_w64_Extension, _ff_w64_Description},
       {_ff_aiff_Extension, _ff_aiff_Description},
       {_ff_aif_Extension, _ff_aiff_Description}},
      _txt_dlg_caption,
      _txt_library,
      [] {
        const unsigned v = avcodec_version();
        return QString::fromUtf8(av_version_info()) +
               QStringLiteral(" (libavcodec %1.%2.%3)")
                   .arg(AV_VERSION_MAJOR(v))
                   .arg(AV_VERSION_MINOR(v))
                   .arg(AV_VERSION_MICRO(v));
      },
      [](const char *fileName, const TInputFileType &type) -> std::unique_ptr<TInputStream> {
        return TFfmpegStream::Open(fileName, type.Extension);
      }};
  return info;
}
