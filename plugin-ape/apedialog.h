// TApeDialog: kplape's dialog (settings and about pages) in a module of its own, kplape-dialog.so
// beside the plug-in, which the plug-in loads only when a page opens: it links Qt Widgets, which
// a conversion never needs.
#pragma once

#include "plugins/wavestream.h"

#include <QString>

inline constexpr char kApeDialogModule[] = "kplape-dialog.so";
// Raised whenever the table below changes.
inline constexpr int kApeDialogInterface = 1;

// The pages the dialog opens on (TConfigDlg's numbers).
enum TApeDialogPage : int { ApeDialogPageSettings = 0, ApeDialogPageAbout = 1 };

struct TApeDialog {
  // Shows the dialog (configape.h) modally over the host's window `parent` (a native window id,
  // or null), opened on `page`, and returns true when it was closed with OK, with
  // `compressionLevel` set to the slider's position. False, showing nothing, without a widget
  // application. May throw.
  bool (*Execute)(WaveStreamWindow parent, int page, int &compressionLevel,
                  const QString &pluginPath, int macVersion, bool encodingPage);
};
