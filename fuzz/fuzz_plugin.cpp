// One wave-stream plug-in, loaded with dlopen as the host loads it, given the bytes as a file of
// its type: OpenStream, then reading, seeking and reading again, then CloseStream, checking the
// interface's contract on the way (counts and positions in range, the format valid, a closed
// handle refused everywhere). Built once per plug-in: FUZZ_PLUGIN_PATH is the .kpl file and
// FUZZ_PLUGIN_EXTENSION the extension its input files carry.
#include "fuzzsupport.h"
#include "plugins/wavestream.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

struct TPlugin {
  WaveStreamOpenStreamFn OpenStream = nullptr;
  WaveStreamSeekFn Seek = nullptr;
  WaveStreamReadFn Read = nullptr;
  WaveStreamCloseStreamFn CloseStream = nullptr;
  WaveStreamGetWaveFormatFn GetWaveFormat = nullptr;
  WaveStreamGetSampleCountFn GetSampleCount = nullptr;
  WaveStreamGetPositionFn GetPosition = nullptr;
  QByteArray FileName;

  template <typename F> void Bind(void *module, F &fn, const char *name) {
    fn = reinterpret_cast<F>(dlsym(module, name));
    if (!fn)
      fuzzsupport::Fail(name);
  }

  TPlugin() {
    // Plug-ins that keep settings keep them in the scratch directory, not in the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fuzzsupport::ScratchDir()));
    void *module = dlopen(FUZZ_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module)
      fuzzsupport::Fail(dlerror());
    if (auto entry =
            reinterpret_cast<WaveStreamEntryPointFn>(dlsym(module, WAVESTREAM_ENTRY_POINT_NAME))) {
      if (entry(WAVESTREAM_PROCESS_ATTACH) == 0)
        fuzzsupport::Fail("the plug-in refused to attach");
    }
    Bind(module, OpenStream, "OpenStream");
    Bind(module, Seek, "Seek");
    Bind(module, Read, "Read");
    Bind(module, CloseStream, "CloseStream");
    Bind(module, GetWaveFormat, "GetWaveFormat");
    Bind(module, GetSampleCount, "GetSampleCount");
    Bind(module, GetPosition, "GetPosition");
    FileName = QFile::encodeName(
        QDir(fuzzsupport::ScratchDir()).filePath(QStringLiteral("input." FUZZ_PLUGIN_EXTENSION)));
  }
};

TPlugin &Plugin() {
  static TPlugin plugin;
  return plugin;
}

void Expect(bool condition, const char *what) {
  if (!condition)
    fuzzsupport::Fail(what);
}

// Reads up to budget frames from the current position in chunks of chunk frames, into buffers
// of exactly the asked size, so that a write past the end shows.
void ReadSome(TPlugin &p, WaveStreamHandle h, int blockAlign, int chunk, int budget) {
  while (budget > 0) {
    const int frames = std::min(chunk, budget);
    std::vector<unsigned char> buffer(static_cast<size_t>(frames) * blockAlign);
    const int before = p.GetPosition(h);
    const int got = p.Read(h, buffer.data(), frames);
    Expect(got >= -1 && got <= frames, "Read returned more than was asked");
    if (got <= 0)
      return;
    Expect(p.GetPosition(h) == before + got, "the position did not advance by what Read gave");
    budget -= got;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  TPlugin &p = Plugin();
  if (!fuzzsupport::WriteFile(QFile::decodeName(p.FileName), data, size))
    fuzzsupport::Fail("cannot write the input file");
  WaveStreamFormat format{};
  WaveStreamHandle h = p.OpenStream(p.FileName.constData(), &format);
  if (!h)
    return 0;
  Expect(format.size == WAVESTREAM_FORMAT_SIZE && format.blockAlign > 0 &&
             format.bitsPerSample * format.channels == format.blockAlign * 8,
         "OpenStream gave an invalid format");
  WaveStreamFormat again{};
  Expect(p.GetWaveFormat(h, &again) == 1 && std::memcmp(&again, &format, sizeof format) == 0,
         "GetWaveFormat disagrees with OpenStream");
  const int count = p.GetSampleCount(h);
  Expect(count >= 0, "an open stream has no sample count");
  Expect(p.GetPosition(h) == 0, "a new stream does not start at frame 0");

  // The chunk size and one seek target come from the input, so the fuzzer steers them too.
  std::uint32_t seed = 2166136261u;
  for (std::size_t i = 0; i < size; ++i)
    seed = (seed ^ data[i]) * 16777619u;
  const int chunk = 1 + static_cast<int>(seed % 4096);
  const int budget = 1 << 16;
  ReadSome(p, h, format.blockAlign, chunk, budget);
  const std::uint32_t targets[] = {count > 0 ? seed % static_cast<std::uint32_t>(count) : 0,
                                   static_cast<std::uint32_t>(count) / 2,
                                   count > 0 ? static_cast<std::uint32_t>(count) - 1 : 0};
  for (std::uint32_t target : targets) {
    if (target >= static_cast<std::uint32_t>(count))
      continue;
    // A decoder may fail to seek in a damaged file; when it says it moved, it must have.
    const int moved = p.Seek(h, target);
    Expect(moved == -1 || moved == static_cast<int>(target), "Seek went somewhere else");
    if (moved == -1)
      continue;
    Expect(p.GetPosition(h) == moved, "Seek did not move the position");
    ReadSome(p, h, format.blockAlign, chunk, 4096);
  }
  Expect(p.Seek(h, static_cast<std::uint32_t>(count)) == -1, "Seek to the end was accepted");
  Expect(p.CloseStream(h) == 1, "CloseStream refused an open stream");

  // The handle is stale now: every function must refuse it without touching what it pointed to.
  unsigned char frame[64];
  Expect(p.Seek(h, 0) == -1, "Seek accepted a closed handle");
  Expect(p.Read(h, frame, 1) == -1, "Read accepted a closed handle");
  Expect(p.GetPosition(h) == -1, "GetPosition accepted a closed handle");
  Expect(p.GetSampleCount(h) == -1, "GetSampleCount accepted a closed handle");
  Expect(p.GetWaveFormat(h, &again) == 0, "GetWaveFormat accepted a closed handle");
  Expect(p.CloseStream(h) == 0, "CloseStream accepted a closed handle");
  return 0;
}
