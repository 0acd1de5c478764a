// The table of kplffmpeg-decoder.so: FFmpeg's version and TFfmpegStream, for kplffmpeg.kpl.
#include "plugin-ffmpeg/ffmpegstream.h"
#include "plugin-input/inputdecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

namespace {

QString LibraryVersion() {
  // The packed libavcodec version is split into its major, minor and micro parts for display after
  // FFmpeg's own version string.
  const unsigned v = avcodec_version();
  return QString::fromUtf8(av_version_info()) + QStringLiteral(" (libavcodec %1.%2.%3)")
                                                    .arg(AV_VERSION_MAJOR(v))
                                                    .arg(AV_VERSION_MINOR(v))
                                                    .arg(AV_VERSION_MICRO(v));
}

std::unique_ptr<TInputStream> Open(const char *fileName, const TInputFileType &type) {
  // The file type's extension picks the demuxer; null when the file is refused.
  return TFfmpegStream::Open(fileName, type.Extension);
}

const TInputDecoder kDecoder{LibraryVersion, Open};

} // namespace

// Exports the decoder table under the input-decoder interface.
QUARROW_SIDE_MODULE(kInputDecoderInterface, &kDecoder)
