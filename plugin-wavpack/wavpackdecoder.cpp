// The table of kplwavpack-decoder.so: libwavpack's version and TWavPackStream, for
// kplwavpack.kpl.
#include "plugin-input/inputdecoder.h"
#include "plugin-wavpack/wavpackstream.h"

#include <wavpack/wavpack.h>

namespace {

QString LibraryVersion() {
  return QString::fromUtf8(WavpackGetLibraryVersionString());
}

std::unique_ptr<TInputStream> Open(const char *fileName, const TInputFileType &) {
  return TWavPackStream::Open(fileName);
}

const TInputDecoder kDecoder{LibraryVersion, Open};

} // namespace

QUARROW_SIDE_MODULE(kInputDecoderInterface, &kDecoder)
