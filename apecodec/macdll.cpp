// The exported functions of libMAC.so. Decoding is TAPEDecoder's, in the module libMAC-decoder.so
// (apedecompress.h) that the decompressor functions load on first use; no library on this system
// can write Monkey's Audio, so every compressor function fails with an error code (a Monkey's
// Audio SDK library installed in this one's place brings encoding). Nothing escapes as an
// exception.
#define MACDLL_LIBRARY
#include "apecodec/macdll.h"

#include "apecodec/apedecompress.h"

#include <cstdio>
#include <string>

namespace {

// Written to standard error when the decompressor's module cannot be loaded (the loader's
// reason, which names the file).
constexpr char kModuleMissing[] = "libMAC.so: 復号のモジュールを読み込めない : %s\n";

// The oldest interface version whose callers this library serves.
constexpr int kOldestCompatibleInterface = 3940;

void SetError(int *errorCode, int value) {
  if (errorCode)
    *errorCode = value;
}

// The decompressor's module, loaded when the first decompressor is made. Null when it cannot be
// loaded; the reason then goes to standard error, the only channel the interface leaves.
const TApeDecompress *Decompress() {
  static TSideModule module(kApeDecompressModule, kApeDecompressInterface);
  std::string error;
  const auto *table = module.TableAs<TApeDecompress>(
      LibraryDirectoryOf(reinterpret_cast<void *>(&GetVersionNumber)), error);
  if (!table)
    std::fprintf(stderr, kModuleMissing, error.c_str());
  return table;
}

} // namespace

int MACDLL_CALL GetInterfaceCompatibility(int version, int displayWarnings, void *parent) {
  (void)displayWarnings; // a library without a user interface has no warning to show
  (void)parent;
  return version >= kOldestCompatibleInterface && version <= MAC_INTERFACE_VERSION
             ? APE_ERROR_SUCCESS
             : APE_ERROR_UNDEFINED;
}

int MACDLL_CALL GetVersionNumber(void) {
  return MAC_INTERFACE_VERSION;
}

APE_DECOMPRESS_HANDLE MACDLL_CALL c_APEDecompress_Create(const char *fileName, int *errorCode) {
  const TApeDecompress *decompress = Decompress();
  if (!decompress) {
    SetError(errorCode, APE_ERROR_UNDEFINED);
    return nullptr;
  }
  return decompress->Create(fileName, errorCode);
}

// A handle exists only once the module is loaded; without the module every handle is foreign.
void MACDLL_CALL c_APEDecompress_Destroy(APE_DECOMPRESS_HANDLE handle) {
  if (const TApeDecompress *decompress = handle ? Decompress() : nullptr)
    decompress->Destroy(handle);
}

int MACDLL_CALL c_APEDecompress_GetData(APE_DECOMPRESS_HANDLE handle, char *buffer, ape_intn blocks,
                                        ape_intn *retrieved) {
  if (const TApeDecompress *decompress = handle ? Decompress() : nullptr)
    return decompress->GetData(handle, buffer, blocks, retrieved);
  if (retrieved)
    *retrieved = 0;
  return APE_ERROR_INVALID_FUNCTION_PARAMETER;
}

int MACDLL_CALL c_APEDecompress_Seek(APE_DECOMPRESS_HANDLE handle, ape_intn block) {
  if (const TApeDecompress *decompress = handle ? Decompress() : nullptr)
    return decompress->Seek(handle, block);
  return APE_ERROR_INVALID_FUNCTION_PARAMETER;
}

ape_intn MACDLL_CALL c_APEDecompress_GetInfo(APE_DECOMPRESS_HANDLE handle, int field,
                                             ape_intn param1, ape_intn param2) {
  if (const TApeDecompress *decompress = handle ? Decompress() : nullptr)
    return decompress->GetInfo(handle, field, param1, param2);
  return APE_ERROR_UNDEFINED;
}

APE_COMPRESS_HANDLE MACDLL_CALL c_APECompress_Create(int *errorCode) {
  SetError(errorCode, APE_ERROR_UNSUPPORTED_FILE_TYPE);
  return nullptr;
}

void MACDLL_CALL c_APECompress_Destroy(APE_COMPRESS_HANDLE handle) {
  (void)handle;
}

int MACDLL_CALL c_APECompress_Start(APE_COMPRESS_HANDLE handle, const char *fileName,
                                    const APE_WAVEFORMATEX *format, ape_intn maxAudioBytes,
                                    int compressionLevel, const void *headerData,
                                    ape_intn headerBytes) {
  (void)handle, (void)fileName, (void)format, (void)maxAudioBytes, (void)compressionLevel,
      (void)headerData, (void)headerBytes;
  return APE_ERROR_UNSUPPORTED_FILE_TYPE;
}

int MACDLL_CALL c_APECompress_AddData(APE_COMPRESS_HANDLE handle, unsigned char *data, int bytes) {
  (void)handle, (void)data, (void)bytes;
  return APE_ERROR_UNSUPPORTED_FILE_TYPE;
}

int MACDLL_CALL c_APECompress_Finish(APE_COMPRESS_HANDLE handle, unsigned char *terminatingData,
                                     ape_intn terminatingBytes, ape_intn wavTerminatingBytes) {
  (void)handle, (void)terminatingData, (void)terminatingBytes, (void)wavTerminatingBytes;
  return APE_ERROR_UNSUPPORTED_FILE_TYPE;
}
