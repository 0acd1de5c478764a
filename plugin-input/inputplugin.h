// What an input plug-in tells the shared exports about itself. Each plug-in defines
// InputPlugin() once; the exports of inputexports.cpp (the wave-stream interface, read only, with
// an about page) are built from it. The decoding itself lies in the plug-in's decoder module
// (inputdecoder.h), so that the plug-in answers what files it takes without mapping its codec
// library.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct TInputFileType {
  const char *Extension; // with its period, at most 7 characters (".flac")
  const char *Description;
};

struct TInputPluginInfo {
  const char *Name; // the display name of GetCaps
  std::uint16_t Version;
  std::vector<TInputFileType> FileTypes;
  // The about page: its window caption and the decoding library's name.
  QString AboutCaption;
  QString LibraryCaption;
  // The file name of the plug-in's decoder module, which lies beside the plug-in
  // (plugin-input/inputdecoder.h).
  const char *DecoderModule;
};

const TInputPluginInfo &InputPlugin();
