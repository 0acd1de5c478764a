// TPcmPacker: lays decoded samples out as the interface's PCM: little-endian, whole bytes per
// sample, a sample of fewer bits than its container left-justified in it (as WAV files hold
// 12- or 20-bit audio), 8-bit samples unsigned as in WAV.
#pragma once

#include "plugins/wavestream.h"

#include <cstdint>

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
  int bytes_;
  int shift_;
};
