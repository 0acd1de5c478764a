// The table of kplflac-decoder.so: libFLAC's version and TFlacStream, for kplflac.kpl.
#include "plugin-flac/flacstream.h"
#include "plugin-input/inputdecoder.h"

#include <FLAC/format.h>

namespace {

QString LibraryVersion() {
  return QString::fromUtf8(FLAC__VERSION_STRING);
}

std::unique_ptr<TInputStream> Open(const char *fileName, const TInputFileType &) {
  return TFlacStream::Open(fileName);
}

const TInputDecoder kDecoder{LibraryVersion, Open};

} // namespace

QUARROW_SIDE_MODULE(kInputDecoderInterface, &kDecoder)
