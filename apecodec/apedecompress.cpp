// The table of libMAC-decoder.so: libMAC.so's decompressor functions on TAPEDecoder; see
// apedecompress.h. Nothing escapes as an exception.
#include "apecodec/apedecompress.h"

#include "apecodec/apedecoder.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

TAPEDecoder *Decoder(APE_DECOMPRESS_HANDLE handle) {
  return static_cast<TAPEDecoder *>(handle);
}

void SetError(int *errorCode, int value) {
  if (errorCode)
    *errorCode = value;
}

// The decoder stays owned by the unique_ptr until Open succeeds, so a failed open or a throw frees
// it. On success, ownership passes to the caller as the handle for Destroy to release. errorCode
// receives Open's result either way.
APE_DECOMPRESS_HANDLE MACDLL_CALL Create(const char *fileName, int *errorCode) {
  try {
    auto decoder = std::make_unique<TAPEDecoder>();
    const int result = decoder->Open(fileName);
    SetError(errorCode, result);
    return result == APE_ERROR_SUCCESS ? decoder.release() : nullptr;
  } catch (const std::bad_alloc &) {
    SetError(errorCode, APE_ERROR_INSUFFICIENT_MEMORY);
  } catch (...) {
    SetError(errorCode, APE_ERROR_UNDEFINED);
  }
  return nullptr;
}

// Deleting a null handle does nothing.
void MACDLL_CALL Destroy(APE_DECOMPRESS_HANDLE handle) {
  delete Decoder(handle);
}

int MACDLL_CALL GetData(APE_DECOMPRESS_HANDLE handle, char *buffer, ape_intn blocks,
                        ape_intn *retrieved) {
  // retrieved is zeroed before the handle check, so a caller with a null handle still reads 0.
  if (retrieved)
    *retrieved = 0;
  if (!handle)
    return APE_ERROR_INVALID_FUNCTION_PARAMETER;
  std::int64_t got = 0;
  const int result = Decoder(handle)->GetData(buffer, blocks, got);
  if (retrieved)
    *retrieved = static_cast<ape_intn>(got);
  return result;
}

int MACDLL_CALL Seek(APE_DECOMPRESS_HANDLE handle, ape_intn block) {
  if (!handle)
    return APE_ERROR_INVALID_FUNCTION_PARAMETER;
  return Decoder(handle)->Seek(block);
}

ape_intn MACDLL_CALL GetInfo(APE_DECOMPRESS_HANDLE handle, int field, ape_intn param1,
                             ape_intn param2) {
  (void)param2;
  // A null handle returns APE_ERROR_UNDEFINED, the same value as an unknown field, because codes
  // and values share this return.
  if (!handle)
    return APE_ERROR_UNDEFINED;
  const TAPEDecoder &decoder = *Decoder(handle);
  const APE_WAVEFORMATEX &format = decoder.Format();
  switch (field) {
  case APE_INFO_FILE_VERSION:
    return decoder.FileVersion();
  case APE_INFO_COMPRESSION_LEVEL:
    return decoder.CompressionLevel();
  case APE_INFO_SAMPLE_RATE:
    return format.samplesPerSec;
  case APE_INFO_BITS_PER_SAMPLE:
    return format.bitsPerSample;
  case APE_INFO_BYTES_PER_SAMPLE:
    // The division truncates: 24 bits give 3 bytes, and 12 bits give 1.
    return format.bitsPerSample / 8;
  case APE_INFO_CHANNELS:
    return format.channels;
  case APE_INFO_BLOCK_ALIGN:
    return format.blockAlign;
  case APE_INFO_TOTAL_BLOCKS:
  // Both identifiers give the same total.
  case APE_DECOMPRESS_TOTAL_BLOCKS:
    return static_cast<ape_intn>(decoder.TotalBlocks());
  case APE_DECOMPRESS_CURRENT_BLOCK:
    return static_cast<ape_intn>(decoder.CurrentBlock());
  case APE_INFO_WAVEFORMATEX:
    if (!param1)
      return APE_ERROR_BAD_PARAMETER;
    // param1 carries the caller's buffer address, and the whole APE_WAVEFORMATEX is copied into
    // it.
    std::memcpy(reinterpret_cast<void *>(param1), &format, sizeof format);
    return APE_ERROR_SUCCESS;
  default:
    return APE_ERROR_UNDEFINED;
  }
}

// The initialisation is positional, so the order must match the fields of TApeDecompress: Create,
// Destroy, GetData, Seek, GetInfo.
const TApeDecompress kDecompress{Create, Destroy, GetData, Seek, GetInfo};

} // namespace

QUARROW_SIDE_MODULE(kApeDecompressInterface, &kDecompress)
