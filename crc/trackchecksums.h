// TTrackChecksums: the checksums a rip log lists for one track, computed from the track's PCM as
// it is read, block by block: the Copy CRC as EAC computes it (in the CRC mode of the image's
// CRC) over every frame of the track's range, as a ripper writes the track's file; and the
// AccurateRip v1 and v2 checksums over the track as the disc's table of contents has it, from
// its INDEX 01. AccurateRip leaves out the disc's edges: the first track's first five CD frames
// less one sample, the last track's last five frames.
#pragma once

#include "crc/crc32.h"

#include <cstddef>
#include <cstdint>

// Where a track's frames lie among the frames fed to its checksums.
struct TTrackChecksumSpan {
  // Frames fed before the track proper begins (the audio before the first track's INDEX 01,
  // which belongs to no track of the disc's table of contents); only the Copy CRC takes them.
  std::uint64_t LeadingFrames = 0;
  // The frames of the track proper, after the leading ones.
  std::uint64_t FrameCount = 0;
  bool FirstTrack = false;
  bool LastTrack = false;
};

class TTrackChecksums {
public:
  // Frames of a CD sector (1/75 s), the unit AccurateRip leaves out at the disc's edges.
  static constexpr std::uint64_t kSectorFrames = 588;

  // crcMode: the Copy CRC's mode (TCrc32EAC::ModeNormal, ...); without copyCrc no Copy CRC is
  // kept (another CRC of the same frames in the same mode stands in for it).
  TTrackChecksums(const TTrackChecksumSpan &span, int crcMode, bool copyCrc = true);

  // 16-bit stereo frames, little-endian, left first, in order; a block may end inside a frame.
  // Frames beyond the span's are ignored.
  void Update(const void *data, std::size_t size);

  // Every frame of the span was fed.
  bool Complete() const { return position_ == span_.LeadingFrames + span_.FrameCount; }
  std::uint32_t CopyCrc() const { return crc_.GetValue(); }
  std::uint32_t ArV1() const { return v1_; }
  std::uint32_t ArV2() const { return v1_ + v2hi_; }

private:
  void Frames(const unsigned char *p, std::uint64_t count);

  TTrackChecksumSpan span_;
  bool copyCrc_;
  TCrc32EAC crc_;
  std::uint64_t position_ = 0; // frames fed so far, leading ones included
  std::uint64_t arFirst_ = 0;  // 1-based positions in the track that enter AccurateRip
  std::uint64_t arLast_ = 0;
  std::uint32_t v1_ = 0;
  std::uint32_t v2hi_ = 0;
  unsigned char partial_[4] = {};
  std::size_t partialSize_ = 0;
};
