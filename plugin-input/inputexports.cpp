// The exports of an input plug-in: discovery from its TInputPluginInfo, the read half of the
// stream functions over its TInputStream objects, and its about page. No settings page and no
// output: CreateStream and Write are not exported.
//
// Handles are the addresses of live stream objects, recognised by looking them up in the set of
// live streams, so a foreign, stale or null handle is refused without ever being dereferenced.
// One lock guards that set and every stream call, so the plug-in stays safe even for a caller
// that does not serialise its calls.
//
// The decoding and the about page lie in modules of their own beside the plug-in, loaded the
// first time a stream is opened or the page is shown (inputdecoder.h, aboutpage.h).
#define WAVESTREAM_PLUGIN
#include "plugins/wavestream.h"

#include "plugin-input/aboutpage.h"
#include "plugin-input/inputdecoder.h"
#include "plugin-input/inputplugin.h"
#include "plugin-input/strinput.h"
#include "shared/sidemodule.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/stat.h>

namespace {

std::mutex &StreamsLock() {
  static std::mutex lock;
  return lock;
}

std::set<TInputStream *> &Streams() {
  static std::set<TInputStream *> streams;
  return streams;
}

template <std::size_t N> void CopyText(char (&field)[N], const char *text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

// The stream behind h, or null when h is not a live handle of this plug-in. Call with the lock.
TInputStream *StreamOf(WaveStreamHandle h) {
  auto *stream = static_cast<TInputStream *>(h);
  return Streams().count(stream) ? stream : nullptr;
}

// Runs body on the live stream behind h; failure for any other handle and whatever body throws.
// Only the lookup holds the lock: the streams are independent (the host never closes a handle
// while a call for it runs), so different files decode at the same time.
template <typename R, typename Body> R OnStream(R failure, WaveStreamHandle h, Body body) {
  try {
    TInputStream *stream;
    {
      std::lock_guard guard(StreamsLock());
      stream = StreamOf(h);
    }
    return stream ? body(*stream) : failure;
  } catch (...) {
    return failure;
  }
}

// Runs body under the lock; whatever it throws becomes the failure value.
template <typename R, typename Body> R Guarded(R failure, Body body) {
  try {
    std::lock_guard guard(StreamsLock());
    return body();
  } catch (...) {
    return failure;
  }
}

// The file type whose extension ends fileName (compared without regard to case), or null.
const TInputFileType *TypeOf(const char *fileName) {
  const char *slash = std::strrchr(fileName, '/');
  const char *dot = std::strrchr(slash ? slash : fileName, '.');
  if (!dot)
    return nullptr;
  for (const TInputFileType &type : InputPlugin().FileTypes)
    if (strcasecmp(dot, type.Extension) == 0)
      return &type;
  return nullptr;
}

bool IsRegularFile(const char *fileName) {
  struct stat info {};
  return stat(fileName, &info) == 0 && S_ISREG(info.st_mode);
}

// A stream whose format the interface can carry: integer PCM of whole bytes per sample, or
// 32-bit floats.
bool IsDeliverable(const TInputStream &stream) {
  const WaveStreamFormat &f = stream.Format();
  const bool kind = f.formatTag == WAVESTREAM_FORMAT_PCM ||
                    (f.formatTag == WAVESTREAM_FORMAT_FLOAT && f.bitsPerSample == 32);
  return kind && f.size == WAVESTREAM_FORMAT_SIZE && f.channels > 0 && f.samplesPerSec > 0 &&
         f.bitsPerSample % 8 == 0 && f.bitsPerSample >= 8 && f.bitsPerSample <= 32 &&
         f.bitsPerSample * f.channels == f.blockAlign * 8 &&
         f.avgBytesPerSec == f.samplesPerSec * f.blockAlign && stream.SampleCount() >= 0 &&
         stream.Position() == 0;
}

std::string OwnPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&GetCaps), &info) == 0 || !info.dli_fname)
    return std::string();
  return info.dli_fname;
}

// The table of a module beside the plug-in, loaded on first use. Null when it cannot be loaded;
// the reason then goes to standard error, since the interface has no channel for a message (the
// host reports the failed call its own way).
template <typename T> const T *ModuleTable(TSideModule &module) {
  std::string error;
  const T *table = module.TableAs<T>(LibraryDirectoryOf(reinterpret_cast<void *>(&GetCaps)), error);
  if (!table)
    std::fprintf(stderr, "%s\n",
                 strinput::_err_s_Module.arg(QString::fromStdString(error)).toUtf8().constData());
  return table;
}

const TInputDecoder *Decoder() {
  static TSideModule module(InputPlugin().DecoderModule, kInputDecoderInterface);
  return ModuleTable<TInputDecoder>(module);
}

const TInputAboutPage *AboutPage() {
  static TSideModule module(kInputAboutModule, kInputAboutInterface);
  return ModuleTable<TInputAboutPage>(module);
}

} // namespace

WAVESTREAM_EXPORT void WAVESTREAM_CALL GetCaps(WaveStreamCaps *caps) {
  if (!caps)
    return;
  std::memset(caps, 0, sizeof *caps);
  CopyText(caps->name, InputPlugin().Name);
  caps->version = InputPlugin().Version;
  caps->flags = WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetFileTypeCount(void) {
  return static_cast<int>(InputPlugin().FileTypes.size());
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetFileTypeInfo(int index, WaveStreamFileType *type) {
  if (!type || index < 0 || index >= GetFileTypeCount())
    return 0;
  const TInputFileType &info = InputPlugin().FileTypes[static_cast<std::size_t>(index)];
  std::memset(type, 0, sizeof *type);
  CopyText(type->description, info.Description);
  CopyText(type->extension, info.Extension);
  type->flags = WAVESTREAM_TYPE_INPUT;
  return 1;
}

WAVESTREAM_EXPORT WaveStreamHandle WAVESTREAM_CALL OpenStream(const char *fileName,
                                                              WaveStreamFormat *format) {
  if (!fileName || !*fileName)
    return nullptr;
  const TInputFileType *type = TypeOf(fileName);
  if (!type || !IsRegularFile(fileName))
    return nullptr;
  try {
    const TInputDecoder *decoder = Decoder();
    if (!decoder)
      return nullptr;
    // The decoder opens outside the lock; only its registration takes it.
    std::unique_ptr<TInputStream> stream = decoder->Open(fileName, *type);
    if (!stream || !IsDeliverable(*stream))
      return nullptr;
    if (format)
      *format = stream->Format();
    std::lock_guard guard(StreamsLock());
    Streams().insert(stream.get());
    return stream.release();
  } catch (...) {
    return nullptr;
  }
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL Seek(WaveStreamHandle h, uint32_t position) {
  return OnStream(-1, h, [&](TInputStream &stream) {
    if (position >= static_cast<uint32_t>(stream.SampleCount()))
      return -1;
    return stream.Seek(position) ? stream.Position() : -1;
  });
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL Read(WaveStreamHandle h, void *buffer, int frames) {
  return OnStream(-1, h, [&](TInputStream &stream) {
    if (!buffer)
      return -1;
    if (frames <= 0 || stream.Position() >= stream.SampleCount())
      return 0;
    return stream.Read(buffer, frames);
  });
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL CloseStream(WaveStreamHandle h) {
  return Guarded(0, [&] {
    TInputStream *stream = StreamOf(h);
    if (!stream)
      return 0;
    Streams().erase(stream);
    delete stream;
    return 1;
  });
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetWaveFormat(WaveStreamHandle h, WaveStreamFormat *format) {
  return OnStream(0, h, [&](TInputStream &stream) {
    if (!format)
      return 0;
    *format = stream.Format();
    return 1;
  });
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetSampleCount(WaveStreamHandle h) {
  return OnStream(-1, h, [](TInputStream &stream) { return stream.SampleCount(); });
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetPosition(WaveStreamHandle h) {
  return OnStream(-1, h, [](TInputStream &stream) { return stream.Position(); });
}

WAVESTREAM_EXPORT void WAVESTREAM_CALL AboutDlg(WaveStreamWindow parent) {
  try {
    // A dialog needs the host's widget application; without one the page's module (Qt Widgets)
    // is not even loaded.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !application->inherits("QApplication"))
      return;
    const TInputAboutPage *page = AboutPage();
    if (!page)
      return;
    const TInputPluginInfo &info = InputPlugin();
    // Without its decoder module the page still opens, and names what is missing in the place
    // of the library's version.
    const TInputDecoder *decoder = Decoder();
    page->Show(parent, info.AboutCaption, QString::fromUtf8(OwnPath().c_str()), info.LibraryCaption,
               decoder ? decoder->LibraryVersion() : strinput::_txt_LibraryMissing);
  } catch (...) {
    // Nothing may cross the plug-in's boundary; a page that cannot be shown is simply not shown.
  }
}

// Streams a caller forgot to close are released when the library goes away.
WAVESTREAM_EXPORT int WAVESTREAM_CALL DllProcessEntry(int reason) {
  if (reason == WAVESTREAM_PROCESS_DETACH) {
    Guarded(0, [] {
      for (TInputStream *stream : Streams())
        delete stream;
      Streams().clear();
      return 0;
    });
  }
  return 1;
}
