// Reading lossless files through libavformat and libavcodec.
#include "plugin-ffmpeg/ffmpegstream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// The size a RIFF-like container declares for itself, from its first bytes: Wave64 (a 16-byte
// GUID, then the whole file's size, 64 bits little-endian) and AIFF ("FORM", then the size of
// the rest, 32 bits big-endian). -1 for other kinds.
std::int64_t DeclaredSize(const unsigned char *head, std::size_t got, const char *demuxer) {
  if (std::strcmp(demuxer, "w64") == 0 && got >= 24) {
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i)
      size = size << 8 | head[16 + i];
    return size > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                         : static_cast<std::int64_t>(size);
  }
  if (std::strcmp(demuxer, "aiff") == 0 && got >= 8)
    return 8 + (static_cast<std::int64_t>(head[4]) << 24 | head[5] << 16 | head[6] << 8 | head[7]);
  return -1;
}

// False when the file is shorter than its container says: the demuxers of these two kinds
// quietly take what is there, the rest of the audio would simply be missing.
bool IsWhole(const char *fileName, const char *demuxer) {
  std::FILE *file = std::fopen(fileName, "rb");
  if (!file)
    return false;
  unsigned char head[24];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  const std::int64_t declared = DeclaredSize(head, got, demuxer);
  const bool whole = declared < 0 || (std::fseek(file, 0, SEEK_END) == 0 &&
                                      static_cast<std::int64_t>(std::ftell(file)) >= declared);
  std::fclose(file);
  return whole;
}

struct TContainerKind {
  const char *Extension;
  const char *Demuxer;
  std::vector<AVCodecID> Codecs; // the lossless integer codecs taken from it
};

const std::vector<TContainerKind> &Kinds() {
  static const std::vector<TContainerKind> kinds = {
      {".tta", "tta", {AV_CODEC_ID_TTA}},
      {".m4a", "mov", {AV_CODEC_ID_ALAC}},
      {".w64", "w64",
       {AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S32LE}},
      {".aiff", "aiff",
       {AV_CODEC_ID_PCM_S8, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S32BE}},
      {".aif", "aiff",
       {AV_CODEC_ID_PCM_S8, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S32BE}},
  };
  return kinds;
}

const TContainerKind *KindOf(const char *extension) {
  for (const TContainerKind &kind : Kinds())
    if (strcasecmp(kind.Extension, extension) == 0)
      return &kind;
  return nullptr;
}

// The width of one decoded sample in bits, 0 for formats that are not integer.
int DecodedBits(int format) {
  switch (format) {
  case AV_SAMPLE_FMT_U8:
  case AV_SAMPLE_FMT_U8P:
    return 8;
  case AV_SAMPLE_FMT_S16:
  case AV_SAMPLE_FMT_S16P:
    return 16;
  case AV_SAMPLE_FMT_S32:
  case AV_SAMPLE_FMT_S32P:
    return 32;
  default:
    return 0;
  }
}

} // namespace

std::unique_ptr<TFfmpegStream> TFfmpegStream::Open(const char *fileName, const char *extension) {
  static std::once_flag quiet;
  // The plug-in reports failures through its results; FFmpeg's own messages would only clutter
  // the host's standard error.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  std::unique_ptr<TFfmpegStream> stream(new TFfmpegStream);
  if (!stream->Start(fileName, extension))
    return nullptr;
  return stream;
}

TFfmpegStream::~TFfmpegStream() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&container_);
}

bool TFfmpegStream::Start(const char *fileName, const char *extension) {
  const TContainerKind *kind = KindOf(extension);
  const AVInputFormat *demuxer = kind ? av_find_input_format(kind->Demuxer) : nullptr;
  if (!demuxer || !IsWhole(fileName, kind->Demuxer))
    return false;
  AVDictionary *options = nullptr;
  av_dict_set(&options, "err_detect", "crccheck+bitstream+buffer+explode", 0);
  const int opened = avformat_open_input(&container_, fileName, demuxer, &options);
  av_dict_free(&options);
  if (opened < 0 || avformat_find_stream_info(container_, nullptr) < 0)
    return false;
  streamIndex_ = av_find_best_stream(container_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (streamIndex_ < 0)
    return false;
  const AVStream *stream = container_->streams[streamIndex_];
  const AVCodecParameters *parameters = stream->codecpar;
  bool lossless = false;
  for (AVCodecID id : kind->Codecs)
    lossless = lossless || parameters->codec_id == id;
  const AVCodec *decoder = lossless ? avcodec_find_decoder(parameters->codec_id) : nullptr;
  if (!decoder || !(codec_ = avcodec_alloc_context3(decoder)) ||
      avcodec_parameters_to_context(codec_, parameters) < 0)
    return false;
  codec_->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_EXPLODE;
  if (avcodec_open2(codec_, decoder, nullptr) < 0 || !(packet_ = av_packet_alloc()) ||
      !(frame_ = av_frame_alloc()))
    return false;

  const int decodedBits = DecodedBits(codec_->sample_fmt);
  bits_ = codec_->bits_per_raw_sample > 0 ? codec_->bits_per_raw_sample
          : av_get_bits_per_sample(parameters->codec_id) > 0
              ? av_get_bits_per_sample(parameters->codec_id)
              : decodedBits;
  const int channels = codec_->ch_layout.nb_channels;
  const int rate = codec_->sample_rate;
  if (decodedBits == 0 || bits_ < 1 || bits_ > decodedBits || channels < 1 || channels > 255 ||
      rate <= 0 || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
    return false;
  const std::int64_t total = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
  if (total <= 0 || total > INT32_MAX)
    return false;
  packer_ = TPcmPacker(bits_);
  format_ = packer_.Format(channels, static_cast<std::uint32_t>(rate));
  sampleCount_ = static_cast<int>(total);
  // The last frame must be there: a truncated file is refused now rather than cut short later.
  std::vector<unsigned char> last(format_.blockAlign);
  return Seek(static_cast<std::uint32_t>(sampleCount_ - 1)) && Read(last.data(), 1) == 1 &&
         Seek(0);
}

std::int64_t TFfmpegStream::SeekBefore(std::int64_t position) {
  const AVStream *stream = container_->streams[streamIndex_];
  const std::int64_t ts =
      av_rescale_q(position, AVRational{1, codec_->sample_rate}, stream->time_base);
  if (av_seek_frame(container_, streamIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0)
    return -1;
  avcodec_flush_buffers(codec_);
  draining_ = eof_ = errorSeen_ = false;
  if (!DecodeFrame())
    return -1;
  const std::int64_t pts =
      frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
  if (pts == AV_NOPTS_VALUE)
    return -1;
  return av_rescale_q(pts, stream->time_base, AVRational{1, codec_->sample_rate});
}

bool TFfmpegStream::Seek(std::uint32_t position) {
  if (position >= static_cast<std::uint32_t>(sampleCount_))
    return false;
  pending_.clear();
  pendingStart_ = 0;
  failed_ = true; // until the frame is reached
  std::int64_t start = SeekBefore(position);
  // A container that cannot say where its packets start is read from its beginning.
  if (start < 0 || start > position)
    start = SeekBefore(0) == 0 ? 0 : -1;
  if (start < 0)
    return false;
  // Decode forward to the frame that holds the position, and keep it from there on.
  decodedEnd_ = start;
  for (;;) {
    const std::int64_t end = decodedEnd_ + frame_->nb_samples;
    if (end > position) {
      Take(static_cast<int>(position - decodedEnd_));
      decodedEnd_ = end;
      break;
    }
    decodedEnd_ = end;
    if (!DecodeFrame())
      return false;
  }
  failed_ = false;
  position_ = static_cast<int>(position);
  return true;
}

int TFfmpegStream::Read(void *buffer, int frames) {
  if (failed_)
    return -1;
  const std::size_t align = format_.blockAlign;
  const int wanted = std::min(frames, sampleCount_ - position_);
  if (wanted <= 0)
    return 0;
  if (!Fill(static_cast<std::size_t>(wanted) * align)) {
    failed_ = true;
    return -1;
  }
  const std::size_t got =
      std::min((pending_.size() - pendingStart_) / align, static_cast<std::size_t>(wanted));
  std::memcpy(buffer, pending_.data() + pendingStart_, got * align);
  pendingStart_ += got * align;
  if (pendingStart_ == pending_.size()) {
    pending_.clear();
    pendingStart_ = 0;
  }
  position_ += static_cast<int>(got);
  return static_cast<int>(got);
}

bool TFfmpegStream::Fill(std::size_t bytes) {
  while (pending_.size() - pendingStart_ < bytes && decodedEnd_ < sampleCount_) {
    // The end of the file before the audio it announced is a truncated file.
    if (!DecodeFrame())
      return false;
    Take(0);
    decodedEnd_ += frame_->nb_samples;
  }
  return true;
}

bool TFfmpegStream::DecodeFrame() {
  for (;;) {
    const int received = avcodec_receive_frame(codec_, frame_);
    if (received == 0) {
      // A frame that does not fit the stream's own description is damage.
      if (DecodedBits(frame_->format) < bits_ ||
          frame_->ch_layout.nb_channels != format_.channels) {
        errorSeen_ = true;
        return false;
      }
      if (frame_->nb_samples > 0)
        return true;
      continue;
    }
    if (received == AVERROR_EOF) {
      eof_ = true;
      return false;
    }
    if (received != AVERROR(EAGAIN)) {
      errorSeen_ = true;
      return false;
    }
    if (draining_) {
      eof_ = true;
      return false;
    }
    const int read = av_read_frame(container_, packet_);
    if (read == AVERROR_EOF) {
      draining_ = true;
      if (avcodec_send_packet(codec_, nullptr) < 0) {
        errorSeen_ = true;
        return false;
      }
      continue;
    }
    if (read < 0) {
      errorSeen_ = true;
      return false;
    }
    const bool ours = packet_->stream_index == streamIndex_;
    const int sent = ours ? avcodec_send_packet(codec_, packet_) : 0;
    av_packet_unref(packet_);
    if (sent < 0) {
      errorSeen_ = true;
      return false;
    }
  }
}

void TFfmpegStream::Take(int skip) {
  const int channels = format_.channels;
  // Never more than the file announced: what a container holds past its stated length is not
  // part of the audio.
  const std::int64_t room = sampleCount_ - (decodedEnd_ + skip);
  const int frames = static_cast<int>(std::min<std::int64_t>(frame_->nb_samples - skip, room));
  if (frames <= 0)
    return;
  const int width = DecodedBits(frame_->format);
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame_->format));
  const int shift = width - bits_;
  const std::size_t at = pending_.size();
  pending_.resize(at + static_cast<std::size_t>(frames) * format_.blockAlign);
  unsigned char *out = pending_.data() + at;
  for (int i = skip; i < skip + frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const int plane = planar ? c : 0;
      const int index = planar ? i : i * channels + c;
      std::int32_t v;
      if (width == 8)
        v = static_cast<std::int32_t>(frame_->extended_data[plane][index]) - 128;
      else if (width == 16)
        v = reinterpret_cast<const std::int16_t *>(frame_->extended_data[plane])[index];
      else
        v = reinterpret_cast<const std::int32_t *>(frame_->extended_data[plane])[index];
      packer_.Put(v >> shift, out);
    }
}
