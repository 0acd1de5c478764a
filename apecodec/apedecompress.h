// TApeDecompress: the decompressor functions of libMAC.so, in a module of their own,
// libMAC-decoder.so beside libMAC.so, which links FFmpeg. libMAC.so loads it when a decompressor
// is first created, so that loading the codec library (which kplape does as soon as it is
// loaded, to learn whether the library writes) maps no part of FFmpeg.
#pragma once

#include "apecodec/macdll.h"
#include "shared/sidemodule.h"

inline constexpr char kApeDecompressModule[] = "libMAC-decoder.so";
// Raised whenever the table below changes.
inline constexpr int kApeDecompressInterface = 1;

// The functions of the same names in macdll.h, with the same contracts.
struct TApeDecompress {
  proc_APEDecompress_Create Create;
  proc_APEDecompress_Destroy Destroy;
  proc_APEDecompress_GetData GetData;
  proc_APEDecompress_Seek Seek;
  proc_APEDecompress_GetInfo GetInfo;
};
