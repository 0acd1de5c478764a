// TInputAboutPage: the about page of the input plug-ins, in a module of its own
// (kplinput-about.so in the Plugin folder), which the plug-ins load only when the page opens:
// it links Qt Widgets, which a conversion never needs.
#pragma once

#include "plugins/wavestream.h"

#include <QString>

inline constexpr char kInputAboutModule[] = "kplinput-about.so";
// Raised whenever the table below changes.
inline constexpr int kInputAboutInterface = 1;

struct TInputAboutPage {
  // Shows the page modally over the host's window `parent` (a native window id, or null) and
  // returns when it is closed; shows nothing without a widget application. The page is filled
  // from the version block of `pluginPath`; `libraryCaption` names the decoding library
  // ("libFLAC"), `libraryVersion` is its version. Never throws.
  void (*Show)(WaveStreamWindow parent, const QString &caption, const QString &pluginPath,
               const QString &libraryCaption, const QString &libraryVersion);
};
