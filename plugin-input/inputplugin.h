// What an input plug-in tells the shared exports about itself. Each plug-in defines
// InputPlugin() once; the exports of inputexports.cpp (the wave-stream interface, read only, with
// an about page) are built from it.
#pragma once

#include "plugin-input/inputstream.h"

#include <QString>
#include <memory>
#include <vector>

struct TInputFileType {
  const char *Extension; // with its period, at most 7 characters (".flac")
  const char *Description;
};

struct TInputPluginInfo {
  const char *Name; // the display name of GetCaps
  std::uint16_t Version;
  std::vector<TInputFileType> FileTypes;
  // The about page: its window caption, and the decoding library's name and version.
  QString AboutCaption;
  QString LibraryCaption;
  QString (*LibraryVersion)();
  // Opens fileName (an existing regular file) as a file of type `type`, one of FileTypes. Null
  // when the file is not such a file, is damaged or cannot be delivered as integer PCM. May
  // throw; the exports turn that into a refusal.
  std::unique_ptr<TInputStream> (*Open)(const char *fileName, const TInputFileType &type);
};

const TInputPluginInfo &InputPlugin();
