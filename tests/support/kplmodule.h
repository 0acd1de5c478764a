// TKplModule: a built .kpl loaded the way the program's host loads it: dlopen, the optional
// attach entry point, the exports of the interface bound by name (null where the plug-in has
// none); detach and dlclose when it goes. Every plug-in test loads its plug-in through it.
#pragma once

#include "plugins/wavestream.h"

#include <QFile>
#include <QString>
#include <dlfcn.h>

struct TKplModule {
  void *Module = nullptr;
  // The attach call's result; 1 when the plug-in has no entry point, as the host takes it.
  int AttachResult = 0;
  QString PluginPath;

  WaveStreamEntryPointFn DllProcessEntry = nullptr;
  WaveStreamGetCapsFn GetCaps = nullptr;
  WaveStreamGetFileTypeCountFn GetFileTypeCount = nullptr;
  WaveStreamGetFileTypeInfoFn GetFileTypeInfo = nullptr;
  WaveStreamOpenStreamFn OpenStream = nullptr;
  WaveStreamSeekFn Seek = nullptr;
  WaveStreamReadFn Read = nullptr;
  WaveStreamCreateStreamFn CreateStream = nullptr;
  WaveStreamWriteFn Write = nullptr;
  WaveStreamCloseStreamFn CloseStream = nullptr;
  WaveStreamGetWaveFormatFn GetWaveFormat = nullptr;
  WaveStreamGetSampleCountFn GetSampleCount = nullptr;
  WaveStreamGetPositionFn GetPosition = nullptr;
  WaveStreamAboutDlgFn AboutDlg = nullptr;
  WaveStreamConfigDlgFn ConfigDlg = nullptr;

  TKplModule() = default;
  explicit TKplModule(const QString &path) { Load(path); }
  ~TKplModule() { Unload(); }
  TKplModule(const TKplModule &) = delete;
  TKplModule &operator=(const TKplModule &) = delete;

  // The built plug-in of that file name in the build's Plugin folder.
  static QString Built(const char *fileName) {
    return QStringLiteral(QUARROW_PLUGIN_DIR "/") + QLatin1String(fileName);
  }

  void Load(const QString &path) {
    PluginPath = path;
    Module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Module)
      return;
    Bind(DllProcessEntry, WAVESTREAM_ENTRY_POINT_NAME);
    Bind(GetCaps, "GetCaps");
    Bind(GetFileTypeCount, "GetFileTypeCount");
    Bind(GetFileTypeInfo, "GetFileTypeInfo");
    Bind(OpenStream, "OpenStream");
    Bind(Seek, "Seek");
    Bind(Read, "Read");
    Bind(CreateStream, "CreateStream");
    Bind(Write, "Write");
    Bind(CloseStream, "CloseStream");
    Bind(GetWaveFormat, "GetWaveFormat");
    Bind(GetSampleCount, "GetSampleCount");
    Bind(GetPosition, "GetPosition");
    Bind(AboutDlg, "AboutDlg");
    Bind(ConfigDlg, "ConfigDlg");
    AttachResult = DllProcessEntry ? DllProcessEntry(WAVESTREAM_PROCESS_ATTACH) : 1;
  }

  // Detaches (after a refused attach too, as the host does) and unloads.
  void Unload() {
    if (!Module)
      return;
    if (DllProcessEntry)
      DllProcessEntry(WAVESTREAM_PROCESS_DETACH);
    dlclose(Module);
    Module = nullptr;
  }

  bool Loaded() const { return Module && AttachResult != 0; }

  // Whether it loaded with every export a plug-in of input files must have.
  bool HasInputExports() const {
    return Loaded() && GetCaps && GetFileTypeCount && GetFileTypeInfo && OpenStream && Seek &&
           Read && CloseStream && GetWaveFormat && GetSampleCount && GetPosition;
  }

  void *Symbol(const char *name) const { return Module ? dlsym(Module, name) : nullptr; }

private:
  template <typename F> void Bind(F &fn, const char *name) {
    fn = reinterpret_cast<F>(Symbol(name));
  }
};
