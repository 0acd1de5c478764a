// kplape: the plug-in's entry point (loading and unloading), its capabilities and file type, and
// the exports that open its dialog, which lies in a module of its own (apedialog.h).
#define WAVESTREAM_PLUGIN
#include "plugins/wavestream.h"

#include "plugin-ape/apedialog.h"
#include "plugin-ape/apesettings.h"
#include "plugin-ape/kplapestate.h"
#include "plugin-ape/strape.h"
#include "shared/sidemodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

TKplApeState &KplApe() {
  static TKplApeState state;
  return state;
}

namespace {

// The plug-in file's own path, found from one of its symbols.
std::string OwnPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&DllProcessEntry), &info) == 0 || !info.dli_fname)
    return std::string();
  return info.dli_fname;
}

// Texts copied as strncpy does (the rest of the field NUL-filled), kept one byte shorter than
// the field.
void CopyText(char *field, size_t size, const QString &text) {
  const QByteArray bytes = text.toUtf8().left(static_cast<qsizetype>(size - 1));
  std::memset(field, 0, size);
  std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool Attach() {
  TKplApeState &state = KplApe();
  if (state.Attached > 0) {
    ++state.Attached;
    return true;
  }
  state.PluginPath = OwnPath();
  if (state.PluginPath.empty())
    return false;
  const QString pluginPath = QString::fromUtf8(state.PluginPath.c_str());
  const QString directory = SettingsDirectory();
  if (directory.isEmpty()) {
    // The loader has no channel for a message; the user sees it on standard error.
    std::fprintf(stderr, "%s\n", strape::_cmd_err_createuserprofpath.toUtf8().constData());
    return false;
  }
  if (!state.Mac.Load(QFileInfo(pluginPath).absolutePath().toStdString()))
    return false;
  state.CanEncode = state.Mac.CanEncode();
  state.SettingsFile = SettingsFilePath(directory, pluginPath);
  // A stored level outside the slider's range is taken as the slider shows it, so the level
  // the dialog shows is the one that writing uses.
  state.CompressionLevel = ClampCompressionLevel(LoadCompressionLevel(state.SettingsFile));
  state.Attached = 1;
  return true;
}

void Detach() {
  TKplApeState &state = KplApe();
  if (state.Attached == 0 || --state.Attached > 0)
    return;
  // A level that cannot be saved is lost; unloading goes on regardless.
  if (state.CompressionLevelChanged)
    SaveCompressionLevel(state.SettingsFile, state.CompressionLevel);
  state.CompressionLevelChanged = false;
  state.Mac.Free();
  state.SettingsFile.clear();
}

// The dialog's module, loaded when a page first opens. Null when it cannot be loaded; the reason
// then goes to standard error, since the interface has no channel for a message.
const TApeDialog *Dialog() {
  static TSideModule module(kApeDialogModule, kApeDialogInterface);
  std::string error;
  const auto *dialog = module.TableAs<TApeDialog>(
      LibraryDirectoryOf(reinterpret_cast<void *>(&DllProcessEntry)), error);
  if (!dialog)
    std::fprintf(stderr, "%s\n",
                 strape::_cmd_err_s_module.arg(QString::fromStdString(error)).toUtf8().constData());
  return dialog;
}

void ShowDialog(WaveStreamWindow parent, int page) {
  TKplApeState &state = KplApe();
  // A dialog needs the host's widget application and a loaded plug-in; without the application
  // the dialog's module (Qt Widgets) is not even loaded.
  QCoreApplication *application = QCoreApplication::instance();
  if (state.Attached == 0 || !application || !application->inherits("QApplication"))
    return;
  const TApeDialog *dialog = Dialog();
  if (!dialog)
    return;
  int level = state.CompressionLevel;
  if (dialog->Execute(parent, page, level, QString::fromUtf8(state.PluginPath.c_str()),
                      state.Mac.Version, state.CanEncode) &&
      level != state.CompressionLevel) {
    state.CompressionLevel = level;
    state.CompressionLevelChanged = true;
  }
}

} // namespace

int WAVESTREAM_CALL DllProcessEntry(int reason) {
  try {
    if (reason == WAVESTREAM_PROCESS_ATTACH)
      return Attach() ? 1 : 0;
    if (reason == WAVESTREAM_PROCESS_DETACH)
      Detach();
    return 1;
  } catch (...) {
    return 0;
  }
}

void WAVESTREAM_CALL GetCaps(WaveStreamCaps *caps) {
  if (!caps)
    return;
  CopyText(caps->name, sizeof caps->name, strape::_txt_caps_name);
  caps->version = 80;
  // Each stream has a codec object of its own; only the table of live handles is shared.
  caps->flags = WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS;
  // The settings page sets the compression level, which only writing uses.
  if (KplApe().CanEncode)
    caps->flags |= WAVESTREAM_CAPS_CONFIG;
}

int WAVESTREAM_CALL GetFileTypeCount(void) {
  return 1;
}

int WAVESTREAM_CALL GetFileTypeInfo(int index, WaveStreamFileType *type) {
  if (!type || index < 0 || index >= GetFileTypeCount())
    return 0;
  CopyText(type->description, sizeof type->description, strape::_txt_filetype_description);
  CopyText(type->extension, sizeof type->extension, strape::_txt_filetype_extension);
  type->flags = WAVESTREAM_TYPE_INPUT | (KplApe().CanEncode ? WAVESTREAM_TYPE_OUTPUT : 0u);
  return 1;
}

void WAVESTREAM_CALL AboutDlg(WaveStreamWindow parent) {
  try {
    ShowDialog(parent, ApeDialogPageAbout);
  } catch (...) {
    // Nothing may cross the plug-in's boundary; a page that cannot be shown is simply not shown.
  }
}

void WAVESTREAM_CALL ConfigDlg(WaveStreamWindow parent) {
  try {
    ShowDialog(parent, ApeDialogPageSettings);
  } catch (...) {
    // Nothing may cross the plug-in's boundary; a page that cannot be shown is simply not shown.
  }
}
