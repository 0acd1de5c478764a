// A wave-stream plug-in built only for the host's tests, once per behaviour the host must cope
// with; the TP_* definition given by the build picks the behaviour. Its "files" are any files:
// every byte is one frame of 8-bit mono audio at 8000 Hz.
//
// Besides the interface it exports TestCounter(name), so that a test can see how the host
// called it, and, when the environment names a file in TP_ENTRY_LOG, it appends the entry point
// calls to that file ("attach", "detach"), which outlive the library.
#define WAVESTREAM_PLUGIN
#include "plugins/wavestream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// One row per index answered by GetFileTypeInfo.
struct TypeDef {
  const char *description;
  const char *extension;
  uint32_t flags; // 0xFFFFFFFF: GetFileTypeInfo refuses this index
};

[[maybe_unused]] constexpr uint32_t kIn = WAVESTREAM_TYPE_INPUT;
[[maybe_unused]] constexpr uint32_t kOut = WAVESTREAM_TYPE_OUTPUT;
// A row with these flags is counted by GetFileTypeCount but refused by GetFileTypeInfo, leaving a
// gap: tp_good counts 4 types and index 1 answers 0.
constexpr uint32_t kHole = 0xFFFFFFFFu;

#if defined(TP_GOOD)
// Reserved bits set on purpose: the host masks them. The settings page bit comes without its
// export, the about page bit with it. Index 1 is refused, ".Tst" repeats ".tst".
constexpr char kName[] = "Test Good";
// Marked maybe_unused because the TP_NO_GETCAPS build has no GetCaps to use it.
[[maybe_unused]] constexpr uint32_t kCapsFlags =
    WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_CONFIG | 0x15u;
constexpr TypeDef kTypes[] = {{"Test File", ".tst", kIn | 0x8u},
                              {"Refused", ".ref", kHole},
                              {"Other Case", ".Tst", kIn | kOut},
                              {"Test Output", ".tso", kOut}};
#define TP_HAS_ABOUT
#elif defined(TP_SECOND)
constexpr char kName[] = "Test Second";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Second Test File", ".TST", kIn}, {"Second Only", ".sec", kIn}};
#elif defined(TP_BYSTANDER)
constexpr char kName[] = "Test Bystander";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Bystander File", ".bys", kIn}};
#elif defined(TP_OPEN_FAILS)
constexpr char kName[] = "Test Open Fails";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Test File", ".tst", kIn}};
#elif defined(TP_NO_GETCAPS)
constexpr char kName[] = "Test No GetCaps";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Test File", ".tst", kIn}};
#elif defined(TP_NO_PERIOD)
constexpr char kName[] = "Test No Period";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
// The extension lacks its leading period.
constexpr TypeDef kTypes[] = {{"No Period", "ape", kIn}};
#elif defined(TP_FLAGS_ZERO)
constexpr char kName[] = "Test Flags Zero";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Flags Zero", ".tst", 0x4u}};
#elif defined(TP_CASE_TWINS)
constexpr char kName[] = "Test Case Twins";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
// The same extension in two spellings; the second is also an output type.
constexpr TypeDef kTypes[] = {{"First Twin", ".twn", kIn}, {"Second Twin", ".TWN", kIn | kOut}};
#elif defined(TP_NO_READ)
constexpr char kName[] = "Test No Read";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"No Read", ".nrd", kIn}};
#elif defined(TP_REFUSES)
constexpr char kName[] = "Test Refuses";
[[maybe_unused]] constexpr uint32_t kCapsFlags = 0;
constexpr TypeDef kTypes[] = {{"Refuses", ".tst", kIn}};
#else
#error "pick one behaviour with a TP_* definition"
#endif

// Includes refused rows.
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

// The whole file in memory; with one byte per frame, position is both a frame and a byte offset.
struct Stream {
  std::vector<unsigned char> frames;
  int position = 0;
};

// Every live record; a handle is a Stream pointer, and only pointers still in this set are
// accepted, so a null or closed handle is answered with failure without its memory being read.
std::set<Stream *> streams;
// Read by TestCounter; overlaps counts Read calls that began while another was still inside.
std::atomic<int> opens{0}, closes{0}, reads{0}, abouts{0}, overlaps{0};
// Unused in the TP_NO_READ build, which has no Read.
[[maybe_unused]] std::atomic<int> inside{0};
// The window handed to the latest AboutDlg, for TestLastParent.
std::atomic<void *> lastParent{nullptr};

Stream *StreamOf(WaveStreamHandle h) {
  auto *s = static_cast<Stream *>(h);
  return streams.count(s) ? s : nullptr;
}

// The file is opened in append mode and closed on each call, so lines survive dlclose and a later
// load appends to them, e.g. "Test Good attach".
void LogEntry(const char *what) {
  if (const char *log = std::getenv("TP_ENTRY_LOG")) {
    if (std::FILE *f = std::fopen(log, "a")) {
      std::fprintf(f, "%s %s\n", kName, what);
      std::fclose(f);
    }
  }
}

// strncpy leaves no terminator when text fills the field, so the last byte is set by hand; longer
// text is cut to N - 1 characters.
template <std::size_t N> void CopyText(char (&field)[N], const char *text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

} // namespace

WAVESTREAM_EXPORT int WAVESTREAM_CALL DllProcessEntry(int reason) {
  // Any reason other than attach is logged as detach.
  LogEntry(reason == WAVESTREAM_PROCESS_ATTACH ? "attach" : "detach");
#if defined(TP_REFUSES)
  // Refusing attach makes the load fail; detach is still accepted.
  return reason == WAVESTREAM_PROCESS_ATTACH ? 0 : 1;
#else
  return 1;
#endif
}

// Unknown names give -1; "open streams" is the number of live records.
WAVESTREAM_EXPORT int TestCounter(const char *name) {
  const std::string n = name;
  if (n == "opens")
    return opens;
  if (n == "closes")
    return closes;
  if (n == "reads")
    return reads;
  if (n == "abouts")
    return abouts;
  if (n == "overlaps")
    return overlaps;
  if (n == "open streams")
    return static_cast<int>(streams.size());
  return -1;
}

WAVESTREAM_EXPORT void *TestLastParent() {
  return lastParent;
}

#if !defined(TP_NO_GETCAPS)
WAVESTREAM_EXPORT void WAVESTREAM_CALL GetCaps(WaveStreamCaps *caps) {
  if (!caps)
    return;
  // Zeroing first leaves every field not set below at zero.
  std::memset(caps, 0, sizeof *caps);
  CopyText(caps->name, kName);
  caps->version = 7;
  caps->flags = kCapsFlags;
}
#endif

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetFileTypeCount(void) {
  return kTypeCount;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetFileTypeInfo(int index, WaveStreamFileType *type) {
  // Null, out of range and refused rows all answer 0 without touching type.
  if (!type || index < 0 || index >= kTypeCount || kTypes[index].flags == kHole)
    return 0;
  std::memset(type, 0, sizeof *type);
  CopyText(type->description, kTypes[index].description);
  CopyText(type->extension, kTypes[index].extension);
  type->flags = kTypes[index].flags;
  return 1;
}

WAVESTREAM_EXPORT WaveStreamHandle WAVESTREAM_CALL OpenStream(const char *fileName,
                                                              WaveStreamFormat *format) {
  // Counted before anything else, so failed opens count too.
  ++opens;
#if defined(TP_OPEN_FAILS)
  (void)fileName;
  (void)format;
  return nullptr;
#else
  if (!fileName || !*fileName)
    return nullptr;
  std::FILE *f = std::fopen(fileName, "rb");
  if (!f)
    return nullptr;
  auto *s = new Stream;
  int c;
  // An empty file still gives a stream, with zero frames.
  while ((c = std::fgetc(f)) != EOF)
    s->frames.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  streams.insert(s);
  if (format)
    *format = {WAVESTREAM_FORMAT_PCM, 1, 8000, 8000, 1, 8, WAVESTREAM_FORMAT_SIZE};
  return s;
#endif
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL Seek(WaveStreamHandle h, uint32_t position) {
  Stream *s = StreamOf(h);
  // The position must lie before the end: with 10 frames, 9 is accepted and 10 gives -1; on an
  // empty stream every seek fails.
  if (!s || position >= s->frames.size())
    return -1;
  s->position = static_cast<int>(position);
  return s->position;
}

#if !defined(TP_NO_READ)
// Slow on purpose, so that two calls made at the same time would be seen overlapping.
WAVESTREAM_EXPORT int WAVESTREAM_CALL Read(WaveStreamHandle h, void *buffer, int frames) {
  // A previous value other than zero means another Read is still running.
  if (inside.fetch_add(1) != 0)
    ++overlaps;
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  ++reads;
  // An unknown handle gives -1 but is still counted in reads.
  int result = -1;
  if (Stream *s = StreamOf(h)) {
    const int left = static_cast<int>(s->frames.size()) - s->position;
    // The smaller of the request and what is left; a request of zero or less, or none left, ends
    // as 0.
    result = frames < left ? frames : left;
    if (result > 0) {
      std::memcpy(buffer, s->frames.data() + s->position, static_cast<std::size_t>(result));
      s->position += result;
    } else {
      result = 0;
    }
  }
  --inside;
  return result;
}
#endif

// No output streams: CreateStream always gives null and Write always -1.
WAVESTREAM_EXPORT WaveStreamHandle WAVESTREAM_CALL CreateStream(const char *,
                                                                const WaveStreamFormat *, int) {
  return nullptr;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL Write(WaveStreamHandle, const void *, int) {
  return -1;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL CloseStream(WaveStreamHandle h) {
  Stream *s = StreamOf(h);
  // A handle not in the set answers 0 and is not counted as a close.
  if (!s)
    return 0;
  ++closes;
  // Removed from the set before deletion, so later calls with this handle are refused.
  streams.erase(s);
  delete s;
  return 1;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetWaveFormat(WaveStreamHandle h, WaveStreamFormat *format) {
  if (!StreamOf(h) || !format)
    return 0;
  *format = {WAVESTREAM_FORMAT_PCM, 1, 8000, 8000, 1, 8, WAVESTREAM_FORMAT_SIZE};
  return 1;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetSampleCount(WaveStreamHandle h) {
  Stream *s = StreamOf(h);
  return s ? static_cast<int>(s->frames.size()) : -1;
}

WAVESTREAM_EXPORT int WAVESTREAM_CALL GetPosition(WaveStreamHandle h) {
  Stream *s = StreamOf(h);
  return s ? s->position : -1;
}

#if defined(TP_HAS_ABOUT)
// Only tp_good exports this, matching its about page bit.
WAVESTREAM_EXPORT void WAVESTREAM_CALL AboutDlg(WaveStreamWindow parent) {
  ++abouts;
  lastParent = parent;
}
#endif
