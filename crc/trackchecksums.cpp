// Copy CRC and AccurateRip checksums of one track.
#include "crc/trackchecksums.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

TTrackChecksums::TTrackChecksums(const TTrackChecksumSpan &span, int crcMode, bool copyCrc)
    : span_(span), copyCrc_(copyCrc) {
  crc_.Mode = crcMode;
  const std::uint64_t edge = 5 * kSectorFrames;
  // Multipliers run 1, 2, ... over the track; the first track counts from 5 sectors' position
  // on (so 5 sectors less one frame stay out), the last stops 5 sectors before its end. A last
  // track shorter than that (no CD has one: a track lasts 4 s at least) keeps all its frames,
  // as the reference implementation's unsigned arithmetic gives.
  arFirst_ = span.FirstTrack ? edge : 1;
  arLast_ = span.LastTrack && span.FrameCount >= edge ? span.FrameCount - edge : span.FrameCount;
}

void TTrackChecksums::Update(const void *data, std::size_t size) {
  auto p = static_cast<const unsigned char *>(data);
  if (partialSize_ > 0) {
    const std::size_t take = std::min(size, 4 - partialSize_);
    std::memcpy(partial_ + partialSize_, p, take);
    partialSize_ += take;
    p += take;
    size -= take;
    if (partialSize_ < 4)
      return;
    partialSize_ = 0;
    Frames(partial_, 1);
  }
  Frames(p, size / 4);
  partialSize_ = size % 4;
  std::memcpy(partial_, p + size - partialSize_, partialSize_);
}

void TTrackChecksums::Frames(const unsigned char *p, std::uint64_t count) {
  const std::uint64_t end = span_.LeadingFrames + span_.FrameCount;
  count = std::min(count, end - position_);
  if (count == 0)
    return;
  if (copyCrc_)
    crc_.Update(p, count * 4);
  if (position_ < span_.LeadingFrames) {
    const std::uint64_t skip = std::min(count, span_.LeadingFrames - position_);
    position_ += skip;
    p += skip * 4;
    count -= skip;
    if (count == 0)
      return;
  }
  // 1-based position in the track of the first frame of this run.
  const std::uint64_t first = position_ - span_.LeadingFrames + 1;
  position_ += count;
  const std::uint64_t from = std::max(first, arFirst_);
  const std::uint64_t to = std::min(first + count - 1, arLast_);
  if (from > to)
    return;
  // v2 adds the high halves of the 64-bit products to v1, the sum of the low halves.
  std::uint32_t v1 = v1_;
  std::uint32_t hi = v2hi_;
  const unsigned char *q = p + (from - first) * 4;
  for (std::uint64_t mul = from; mul <= to; ++mul, q += 4) {
    // The frame as one little-endian 32-bit word: left in the low half, right in the high.
    const std::uint32_t sample = qFromLittleEndian<std::uint32_t>(q);
    const std::uint64_t product = static_cast<std::uint64_t>(sample) * (mul & 0xFFFFFFFFu);
    v1 += static_cast<std::uint32_t>(product);
    hi += static_cast<std::uint32_t>(product >> 32);
  }
  v1_ = v1;
  v2hi_ = hi;
}
