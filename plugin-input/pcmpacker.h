// TPcmPacker: lays decoded samples out as the interface's PCM: little-endian, whole bytes per
// sample, a sample of fewer bits than its container left-justified in it (as WAV files hold
// 12- or 20-bit audio), 8-bit samples unsigned as in WAV.
#pragma once

#include "plugins/wavestream.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class TPcmPacker {
public:
  // validBits: the bits of one decoded sample, 1 to 32.
  explicit TPcmPacker(int validBits = 16)
      : bytes_((validBits + 7) / 8), shift_(bytes_ * 8 - validBits) {}

  int ContainerBits() const { return bytes_ * 8; }
  int ContainerBytes() const { return bytes_; }

  // Writes one signed sample at out and moves out past it.
  void Put(std::int32_t value, unsigned char *&out) const {
    const std::uint32_t v = static_cast<std::uint32_t>(value) << shift_;
    switch (bytes_) {
    case 1:
      *out++ = static_cast<unsigned char>(v + 0x80);
      break;
    case 2:
      *out++ = static_cast<unsigned char>(v);
      *out++ = static_cast<unsigned char>(v >> 8);
      break;
    case 3:
      *out++ = static_cast<unsigned char>(v);
      *out++ = static_cast<unsigned char>(v >> 8);
      *out++ = static_cast<unsigned char>(v >> 16);
      break;
    default:
      *out++ = static_cast<unsigned char>(v);
      *out++ = static_cast<unsigned char>(v >> 8);
      *out++ = static_cast<unsigned char>(v >> 16);
      *out++ = static_cast<unsigned char>(v >> 24);
      break;
    }
  }

  // Writes `frames` frames of `channels` samples, taken from one array per channel, interleaved
  // at out; returns the end of what was written. The same bytes as Put sample by sample, with the
  // layout chosen once per block instead of once per sample.
  unsigned char *PutFrames(const std::int32_t *const channel[], unsigned channels, unsigned frames,
                           unsigned char *out) const {
    if (bytes_ == 2 && channels == 2)
      return PutStereo16(channel[0], channel[1], frames, out);
    switch (bytes_) {
    case 1:
      return PutInterleaved<1>(channel, channels, frames, out);
    case 2:
      return PutInterleaved<2>(channel, channels, frames, out);
    case 3:
      return PutInterleaved<3>(channel, channels, frames, out);
    default:
      return PutInterleaved<4>(channel, channels, frames, out);
    }
  }

  // The format record of frames of `channels` such samples at `rate` Hz.
  WaveStreamFormat Format(int channels, std::uint32_t rate) const {
    WaveStreamFormat f{};
    f.formatTag = WAVESTREAM_FORMAT_PCM;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<std::uint16_t>(channels * bytes_);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = static_cast<std::uint16_t>(bytes_ * 8);
    f.size = WAVESTREAM_FORMAT_SIZE;
    return f;
  }

private:
  // CD audio, by far the most common layout, in a loop the compiler can vectorise.
  unsigned char *PutStereo16(const std::int32_t *__restrict left,
                             const std::int32_t *__restrict right, unsigned frames,
                             unsigned char *__restrict out) const {
    const int shift = shift_;
    for (unsigned i = 0; i < frames; ++i) {
      const std::uint32_t l = static_cast<std::uint32_t>(left[i]) << shift;
      const std::uint32_t r = static_cast<std::uint32_t>(right[i]) << shift;
      if constexpr (std::endian::native == std::endian::little) {
        // One 32-bit store per frame: the left sample in the low half, as the bytes lie.
        const std::uint32_t frame = (l & 0xFFFFu) | (r << 16);
        std::memcpy(out + 4 * static_cast<std::size_t>(i), &frame, 4);
      } else {
        out[4 * i] = static_cast<unsigned char>(l);
        out[4 * i + 1] = static_cast<unsigned char>(l >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(r);
        out[4 * i + 3] = static_cast<unsigned char>(r >> 8);
      }
    }
    return out + 4 * static_cast<std::size_t>(frames);
  }

  template <int Bytes>
  unsigned char *PutInterleaved(const std::int32_t *const channel[], unsigned channels,
                                unsigned frames, unsigned char *out) const {
    const int shift = shift_;
    for (unsigned i = 0; i < frames; ++i)
      for (unsigned c = 0; c < channels; ++c) {
        const std::uint32_t v = static_cast<std::uint32_t>(channel[c][i]) << shift;
        if constexpr (Bytes == 1) {
          *out++ = static_cast<unsigned char>(v + 0x80);
        } else {
          for (int b = 0; b < Bytes; ++b)
            *out++ = static_cast<unsigned char>(v >> (8 * b));
        }
      }
    return out;
  }

  int bytes_;
  int shift_;
};
