// TInputStream: one file open for reading in an input plug-in, as the plug-in's handle stands
// for it. Each plug-in derives its decoder from it; the shared exports do the rest.
#pragma once

#include "plugins/wavestream.h"

#include <cstdint>

class TInputStream {
public:
  virtual ~TInputStream() = default;

  // The format the frames are delivered in: integer PCM, size 18.
  const WaveStreamFormat &Format() const { return format_; }
  int SampleCount() const { return sampleCount_; }
  int Position() const { return position_; }

  // Moves to a frame below SampleCount, so that the next Read starts exactly there. False, with
  // the position unchanged, for a position at or past the end or when the decoder cannot get
  // there.
  virtual bool Seek(std::uint32_t position) = 0;

  // Decodes up to `frames` frames at the position into buffer (frames * blockAlign bytes) and
  // advances. 0 at the end; -1 when the file fails: a damaged or missing part, a checksum that
  // does not match. After a failure every later Read fails too, so nothing past the damage is
  // passed on as good audio.
  virtual int Read(void *buffer, int frames) = 0;

protected:
  WaveStreamFormat format_{};
  int sampleCount_ = 0;
  int position_ = 0;
};
