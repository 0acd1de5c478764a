// The run's CRC from its per-track parts.
#include "engine/runcrc.h"

TRunCrc::TRunCrc(int mode, int trackCount)
    : mode_(mode), parts_(static_cast<std::size_t>(trackCount > 0 ? trackCount : 0)) {
  for (TCrc32EAC &part : parts_)
    part.Mode = mode;
}

std::uint32_t TRunCrc::GetValue() const {
  std::uint32_t value = 0; // the CRC of nothing
  for (const TCrc32EAC &part : parts_)
    value = CombineCrc32(value, part.GetValue(), part.Length);
  return value;
}
