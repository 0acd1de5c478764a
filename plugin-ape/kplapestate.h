// The state of the loaded plug-in: its own path, its setting and the codec library. Shared by
// the entry point, the stream functions and the dialog exports.
#pragma once

#include "plugin-ape/macdllloader.h"

#include <QString>
#include <atomic>
#include <string>

struct TKplApeState {
  std::string PluginPath;
  QString SettingsFile;
  // Written by the dialog in the user-interface thread, read by CreateStream under the host's
  // plug-in lock.
  std::atomic<int> CompressionLevel{1};
  // Set when the user gave the level another value in the dialog: only then does unloading
  // write the settings file (loading and using the plug-in, a dry run for one, write nothing).
  bool CompressionLevelChanged = false;
  TMACDll Mac;
  // Whether the codec library can write APE files; the compatible library only reads them, and
  // then the plug-in offers neither output nor its settings page (the compression level).
  bool CanEncode = false;
  // Successful attaches not yet matched by a detach.
  int Attached = 0;
};

TKplApeState &KplApe();
