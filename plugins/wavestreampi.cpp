// TWaveStreamPI: discovery, binding and the stream calls of one plug-in.
#include "plugins/wavestreampi.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

// A plug-in that reports an absurd file type count must not stall the start-up scan.
constexpr int kMaxFileTypes = 65536;

// A text field of a record: up to its first NUL, never past the field even when a plug-in
// forgot the terminator.
template <std::size_t N> QString FieldText(const char (&field)[N]) {
  // strnlen caps the length at N, so a field filled to its last byte yields N characters rather
  // than running past it.
  return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, N)));
}

} // namespace

QString WaveStreamExtensionOf(const QString &fileName) {
  // lastIndexOf gives -1 when there is no '/', so +1 keeps the whole name. A dot in a directory is
  // ignored: "a.b/c" gives an empty extension, "x/.hidden" gives ".hidden".
  const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

TWaveStreamPI::TWaveStreamPI(const QString &path) : IPlugin(path, true) {
  // A throw from Discover fails construction, and the manager then skips this library.
  Discover();
}

// CloseHandle removes the handle it is given even when CloseStream_ is null, so this loop ends.
TWaveStreamPI::~TWaveStreamPI() {
  while (!OpenHandles_.isEmpty())
    CloseHandle(OpenHandles_.first());
}

void TWaveStreamPI::Discover() {
  TPluginLock guard(*this);
  const auto getCaps = Resolve<WaveStreamGetCapsFn>("GetCaps");
  const auto getFileTypeCount = Resolve<WaveStreamGetFileTypeCountFn>("GetFileTypeCount");
  const auto getFileTypeInfo = Resolve<WaveStreamGetFileTypeInfoFn>("GetFileTypeInfo");
  if (!getCaps || !getFileTypeCount || !getFileTypeInfo)
    throw TError(str::Format(str::_err_s_WSInvalidPlugin, {Path()}));

  WaveStreamCaps caps{};
  getCaps(&caps);
  Name_ = FieldText(caps.name);
  Version_ = caps.version;
  // Reserved bits are dropped here. The type bits OR'd in below (0x1, 0x2) fall inside those
  // dropped bits, so both kinds of bits share Flags_ without clashing.
  Flags_ = caps.flags & WAVESTREAM_CAPS_MASK;

  // A negative count runs the loop zero times.
  const int count = std::min(getFileTypeCount(), kMaxFileTypes);
  for (int i = 0; i < count; ++i) {
    WaveStreamFileType type{};
    if (!getFileTypeInfo(i, &type))
      continue;
    const QString extension = FieldText(type.extension);
    // A type whose extension lacks the leading period, or repeats an earlier one regardless of
    // case, is dropped; the first registration wins.
    if (!extension.startsWith(QLatin1Char('.')) || FileTypeFor(extension))
      continue;
    const std::uint32_t flags = type.flags & WAVESTREAM_TYPE_MASK;
    if (flags == 0)
      continue;
    FileTypes_.append({extension, FieldText(type.description), flags});
    Flags_ |= flags;
  }
  if (FileTypes_.isEmpty())
    throw TError(str::Format(str::_err_s_WSNoSupportFileType, {Path()}));
}

const TWaveStreamFileTypeLine *TWaveStreamPI::FileTypeFor(const QString &extension) const {
  for (const TWaveStreamFileTypeLine &line : FileTypes_) {
    if (line.Extension.compare(extension, Qt::CaseInsensitive) == 0)
      return &line;
  }
  return nullptr;
}

void TWaveStreamPI::ClearEntryPoints() {
  OpenStream_ = nullptr;
  Seek_ = nullptr;
  Read_ = nullptr;
  CreateStream_ = nullptr;
  Write_ = nullptr;
  CloseStream_ = nullptr;
  GetWaveFormat_ = nullptr;
  GetSampleCount_ = nullptr;
  GetPosition_ = nullptr;
  AboutDlg_ = nullptr;
  ConfigDlg_ = nullptr;
}

void TWaveStreamPI::Bind() {
  if (IsBound())
    return;
  // Starting true lets an output-only plug-in skip the input exports and go straight to the output
  // ones.
  bool complete = true;
  {
    TPluginLock guard(*this);
    Load();
    if (Flags_ & WAVESTREAM_TYPE_INPUT) {
      OpenStream_ = Resolve<WaveStreamOpenStreamFn>("OpenStream");
      Seek_ = Resolve<WaveStreamSeekFn>("Seek");
      Read_ = Resolve<WaveStreamReadFn>("Read");
      complete = OpenStream_ && Seek_ && Read_;
    }
    if (complete && (Flags_ & WAVESTREAM_TYPE_OUTPUT)) {
      CreateStream_ = Resolve<WaveStreamCreateStreamFn>("CreateStream");
      Write_ = Resolve<WaveStreamWriteFn>("Write");
      complete = CreateStream_ && Write_;
    }
    if (complete) {
      CloseStream_ = Resolve<WaveStreamCloseStreamFn>("CloseStream");
      GetWaveFormat_ = Resolve<WaveStreamGetWaveFormatFn>("GetWaveFormat");
      GetSampleCount_ = Resolve<WaveStreamGetSampleCountFn>("GetSampleCount");
      GetPosition_ = Resolve<WaveStreamGetPositionFn>("GetPosition");
      complete = CloseStream_ && GetWaveFormat_ && GetSampleCount_ && GetPosition_;
    }
    if (complete && (Flags_ & WAVESTREAM_CAPS_ABOUT)) {
      AboutDlg_ = Resolve<WaveStreamAboutDlgFn>("AboutDlg");
      // A missing dialog export only withdraws the capability; it does not fail the bind.
      if (!AboutDlg_)
        Flags_ &= ~WAVESTREAM_CAPS_ABOUT;
    }
    if (complete && (Flags_ & WAVESTREAM_CAPS_CONFIG)) {
      ConfigDlg_ = Resolve<WaveStreamConfigDlgFn>("ConfigDlg");
      if (!ConfigDlg_)
        Flags_ &= ~WAVESTREAM_CAPS_CONFIG;
    }
    // A plug-in that failed to bind keeps no entry point: it must not count as bound on the
    // next attempt, nor open streams it could not read or close.
    if (!complete)
      ClearEntryPoints();
  }
  // Raised after the lock's scope has ended.
  if (!complete)
    throw TError(str::Format(str::_err_s_WSInvalidPlugin, {Path()}));
}

template <typename R, typename Fn>
R TWaveStreamPI::StreamCall(WaveStreamHandle handle, R failure, Fn call) {
  // With independent streams, calls share streamsLock_, while OpenHandle and CloseHandle take it
  // exclusively, so no handle is closed during a call. Otherwise the plug-in lock serialises
  // everything. A handle not in OpenHandles_ gets failure without reaching the plug-in.
  if (HasIndependentStreams()) {
    std::shared_lock guard(streamsLock_);
    return OpenHandles_.contains(handle) ? call() : failure;
  }
  TPluginLock guard(*this);
  return OpenHandles_.contains(handle) ? call() : failure;
}

WaveStreamHandle TWaveStreamPI::OpenHandle(const QString &fileName, WaveStreamFormat *format) {
  // streamsLock_ is taken before the plug-in lock, as in CloseHandle; StreamCall takes only one of
  // the two.
  std::unique_lock streams(streamsLock_);
  TPluginLock guard(*this);
  if (!OpenStream_)
    throw TError(str::Format(str::_err_s_WSNoInputFunction, {QFileInfo(Path()).fileName()}));
  // The plug-in receives the name in the local 8-bit file-name encoding.
  const QByteArray name = QFile::encodeName(fileName);
  WaveStreamHandle handle = OpenStream_(name.constData(), format);
  if (!handle)
    throw TError(str::Format(str::_err_s_WSInputOpen, {fileName}));
  // Recorded so that StreamCall accepts the handle and the destructor closes it.
  OpenHandles_.append(handle);
  return handle;
}

int TWaveStreamPI::ReadHandle(WaveStreamHandle handle, void *buffer, int frames) {
  // An unbound plug-in has no Read_; failing here avoids calling a null pointer.
  if (!Read_)
    return -1;
  return StreamCall(handle, -1, [&] { return Read_(handle, buffer, frames); });
}

int TWaveStreamPI::SeekHandle(WaveStreamHandle handle, std::uint32_t position) {
  if (!Seek_)
    return -1;
  return StreamCall(handle, -1, [&] { return Seek_(handle, position); });
}

int TWaveStreamPI::SampleCountOf(WaveStreamHandle handle) {
  if (!GetSampleCount_)
    return -1;
  return StreamCall(handle, -1, [&] { return GetSampleCount_(handle); });
}

void TWaveStreamPI::CloseHandle(WaveStreamHandle handle) {
  std::unique_lock streams(streamsLock_);
  TPluginLock guard(*this);
  const qsizetype index = OpenHandles_.indexOf(handle);
  // An unknown handle, or one already closed, is ignored.
  if (index < 0)
    return;
  if (CloseStream_)
    CloseStream_(handle);
  OpenHandles_.removeAt(index);
}

int TWaveStreamPI::TypeFlagsFor(const QString &fileName) {
  // TypeFlagsFor looks only at the extension, not at the file's contents.
  TPluginLock guard(*this);
  const QString extension = WaveStreamExtensionOf(fileName);
  if (extension.isEmpty())
    return 0;
  const TWaveStreamFileTypeLine *line = FileTypeFor(extension);
  return line ? static_cast<int>(line->Flags) : 0;
}

bool TWaveStreamPI::CanRead(const QString &fileName) {
  return (TypeFlagsFor(fileName) & WAVESTREAM_TYPE_INPUT) != 0;
}

void TWaveStreamPI::ShowAbout(WaveStreamWindow parent) {
  // Does nothing when the plug-in is unbound or its about export was missing at bind.
  if (AboutDlg_)
    AboutDlg_(parent);
}

void TWaveStreamPI::ShowConfig(WaveStreamWindow parent) {
  if (ConfigDlg_)
    ConfigDlg_(parent);
}
