// TInputDecoder: the half of an input plug-in that links its codec library, built as a module of
// its own (quarrow_input_plugin makes "<plug-in>-decoder.so" beside the .kpl). The plug-in loads
// it when it first opens a stream or shows its about page, so a run that reads no file of the
// plug-in's kinds never maps the codec library. A decoder module defines its table once:
//   const TInputDecoder decoder{...};
//   QUARROW_SIDE_MODULE(kInputDecoderInterface, &decoder)
#pragma once

#include "plugin-input/inputplugin.h"
#include "plugin-input/inputstream.h"
#include "shared/sidemodule.h"

#include <QString>
#include <memory>

// Raised whenever the table below changes, so that a plug-in never uses a module of another
// build.
inline constexpr int kInputDecoderInterface = 1;

struct TInputDecoder {
  // The codec library's version as the about page shows it.
  QString (*LibraryVersion)();
  // Opens fileName (an existing regular file) as a file of type `type`, one of the plug-in's
  // FileTypes. Null when the file is not such a file, is damaged or cannot be delivered as
  // integer PCM. May throw; the exports turn that into a refusal.
  std::unique_ptr<TInputStream> (*Open)(const char *fileName, const TInputFileType &type);
};
