// TRunCrc: the audio CRC of one conversion run, kept as one part per track. Each part takes only
// its own track's frames, whenever they are read; the parts joined in track order are the CRC of
// the whole image, so the value does not depend on what happened to any one track.
#pragma once

#include "crc/crc32.h"

#include <cstdint>
#include <vector>

class TRunCrc {
public:
  // trackCount parts, each reset, in mode (TCrc32EAC::ModeNormal, ...).
  TRunCrc(int mode, int trackCount);

  int Mode() const { return mode_; }
  // The part of the track at trackIndex (0-based).
  TCrc32EAC &Part(int trackIndex) { return parts_.at(static_cast<std::size_t>(trackIndex)); }
  // The parts joined in track order.
  std::uint32_t GetValue() const;

private:
  int mode_;
  std::vector<TCrc32EAC> parts_;
};
