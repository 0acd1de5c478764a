// TTrackPcmSink: something that looks at one track's PCM on its way to the encoder (a loudness
// meter, a checksum, a digest). The track job hands every sink the same bytes, in order, that it
// writes into the encoder's input, after any conversion for the encoder; a sink never changes or
// keeps them. Sinks are called on the track's own thread, one track per sink.
#pragma once

#include "plugins/wavestream.h"

#include <cstddef>
#include <cstdint>

class TTrackPcmSink {
public:
  virtual ~TTrackPcmSink() = default;
  // Once, before the first block: the format of the frames that follow and how many there are.
  virtual void Begin(const WaveStreamFormat &format, std::uint64_t frameCount) = 0;
  // A run of whole frames (count bytes, a multiple of the format's blockAlign).
  virtual void Block(const char *bytes, std::size_t count) = 0;
  // Once, after the last block, only when every frame of the track was handed over; a track that
  // failed or was broken off never calls it, and its sink's results mean nothing.
  virtual void End() = 0;
};
