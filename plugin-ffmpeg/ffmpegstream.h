// TFfmpegStream: a lossless file read through FFmpeg's libavformat and libavcodec: TTA, ALAC in
// an MP4 container, WAVE64 and AIFF. The demuxer is the one the file's extension names (so a
// file of another kind under that name is refused), the codec must be a lossless one of that
// container, and seeking decodes up to the exact frame.
#pragma once

#include "plugin-input/inputstream.h"
#include "plugin-input/pcmpacker.h"

#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class TFfmpegStream final : public TInputStream {
public:
  // `extension` picks the kind of file (".tta", ".m4a", ".w64", ".aiff", ".aif"). Null when the file is not one of its extension's kind, holds no lossless integer audio,
  // does not state its length, is longer than the interface can count, or is truncated.
  static std::unique_ptr<TFfmpegStream> Open(const char *fileName, const char *extension);
  ~TFfmpegStream() override;

  bool Seek(std::uint32_t position) override;
  int Read(void *buffer, int frames) override;

private:
  TFfmpegStream() = default;
  bool Start(const char *fileName, const char *extension);
  // The next decoded frame into frame_; false at the end (eof_) or on an error (errorSeen_).
  bool DecodeFrame();
  // Appends the samples of frame_ from its sample `skip` on to pending_.
  void Take(int skip);
  bool Fill(std::size_t bytes);
  // Moves the demuxer to a packet at or before `position` and returns the frame it starts at,
  // -1 when that cannot be known.
  std::int64_t SeekBefore(std::int64_t position);

  AVFormatContext *container_ = nullptr;
  AVCodecContext *codec_ = nullptr;
  AVPacket *packet_ = nullptr;
  AVFrame *frame_ = nullptr;
  int streamIndex_ = -1;
  int bits_ = 0;
  TPcmPacker packer_;

  std::vector<unsigned char> pending_;
  std::size_t pendingStart_ = 0;
  std::int64_t decodedEnd_ = 0; // the frame after the last one decoded
  bool draining_ = false;       // the demuxer is at its end, the decoder gives what it holds
  bool eof_ = false;
  bool errorSeen_ = false;
  bool failed_ = false;
};
