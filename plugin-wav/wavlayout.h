// The layout of a RIFF WAVE file of integer PCM or float samples: where its sample frames are and
// how they are shaped, as read from its header.
#pragma once

#include "plugins/wavestream.h"

#include <cstdint>
#include <cstdio>

struct TWavLayout {
  // As the plug-in reports it: format tag 1 (integer) or 3 (float), size 18, whatever the file's
  // own tag was (WAVE_FORMAT_EXTENSIBLE gives its sub-format's).
  WaveStreamFormat Format{};
  std::uint64_t DataOffset = 0; // file offset of frame 0
  int Frames = 0;               // whole frames the header gives (a file cut short holds fewer)
};

// Reads the header of file, whose size is fileSize bytes. False when it is not a RIFF WAVE file
// of 8-, 16-, 24- or 32-bit integer PCM or 32-bit IEEE float (WAVE_FORMAT_EXTENSIBLE with the
// PCM or float sub-format counts)
// or its header is damaged. Chunks may come in any order; odd-sized chunks are padded. A data
// size of 0 or 0xFFFFFFFF (a streamed file) means the data runs to the end of the file; a size
// beyond the end of the file (a file cut short) is taken as it stands, and reading fails where
// the file ends.
bool ReadWavLayout(std::FILE *file, std::uint64_t fileSize, TWavLayout &layout);

// The format record of a stream this plug-in can write, and of a file it can read back.
bool IsWritableWavFormat(const WaveStreamFormat &format);
