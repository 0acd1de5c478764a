// The conformance suite of kplconformance.h.
#include "support/kplconformance.h"

#include "messages/error.h"
#include "plugins/wavestreammanager.h"
#include "support/encodedaudio.h"
#include "support/kplmodule.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

// Each parameter's Name becomes the suffix of its test names, so the names within one
// instantiation must differ.
std::string KplConformanceName(const ::testing::TestParamInfo<TKplConformance> &info) {
  return info.param.Name;
}

namespace {

// Plug-ins that keep settings write them under the user's configuration folder: point it at a
// temporary one for the whole process.
void UseTestConfigHome() {
  // The static bool makes the check and the setting run once per process; an XDG_CONFIG_HOME
  // already set is kept, otherwise it points at this static folder, which lives until the process
  // ends.
  static QTemporaryDir home;
  static const bool set = qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ||
                          qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  (void)set;
}

} // namespace

namespace {

// One module per plug-in path, created on first use and shared by every test of the run, so each
// plug-in is loaded only once.
std::map<QString, std::unique_ptr<TKplModule>> &LoadedModules() {
  static std::map<QString, std::unique_ptr<TKplModule>> modules;
  return modules;
}

// The plug-ins are detached and unloaded when the tests end, while the process is whole: a
// plug-in that saves its settings then needs Qt alive, which is no longer so while static
// objects are destroyed.
class TUnloadPlugins : public ::testing::Environment {
public:
  // Clearing the map destroys each TKplModule here, before main returns, rather than during static
  // destruction.
  void TearDown() override { LoadedModules().clear(); }
};

::testing::Environment *const kUnloadPlugins =
    ::testing::AddGlobalTestEnvironment(new TUnloadPlugins);

} // namespace

TKplModule &LoadedPlugin(const QString &path) {
  // The configuration home is set before any plug-in loads, so whatever a plug-in writes lands in
  // the temporary folder.
  UseTestConfigHome();
  // operator[] inserts an empty pointer for a path not seen before, which is then filled; a later
  // call with the same path returns the same module.
  std::unique_ptr<TKplModule> &module = LoadedModules()[path];
  if (!module)
    module = std::make_unique<TKplModule>(path);
  return *module;
}

namespace {

using encodedaudio::SameFormat;
using encodedaudio::Show;

// Checks a fixed-size text field: a NUL within its N bytes, at least one character, and zero in
// every byte after the terminator. The records are filled with 0xAB first, so a plug-in that
// copies only the string and its NUL fails here.
template <std::size_t N> void ExpectNulFilled(const char (&field)[N], const char *what) {
  const std::size_t length = strnlen(field, N);
  EXPECT_LT(length, N) << what << ": no NUL inside the field";
  EXPECT_GT(length, 0u) << what << ": empty";
  for (std::size_t i = length; i < N; ++i)
    ASSERT_EQ(field[i], '\0') << what << ": the rest of the field is NUL-filled";
}

} // namespace

void KplConformance::SetUp() {
  // dlerror gives the loader's last message, which tells which export or library is missing.
  ASSERT_TRUE(P().HasInputExports()) << P().PluginPath.toStdString() << ": " << dlerror();
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  // MakeSample writes the encoded sample into this test's own temporary folder; empty Frames mean
  // the encoder failed.
  sample_ = GetParam().MakeSample(dir_->path());
  ASSERT_FALSE(sample_.Frames.isEmpty()) << "no sample to read";
  align_ = sample_.Format.blockAlign;
  // total_ is the sample's frame count: 88200 bytes of 16-bit stereo with blockAlign 4 give 22050
  // frames.
  total_ = static_cast<int>(sample_.Frames.size() / align_);
}

// Reads a whole file through the plug-in, 4410 frames at a time, and returns the bytes got before
// the stop. last ends as the final Read result: 0 at a clean end, negative on a failure, -2 only
// when the stream never opened.
QByteArray ReadThrough(const TKplModule &plugin, const std::string &path, int align, int &last) {
  QByteArray all;
  last = -2;
  WaveStreamHandle h = plugin.OpenStream(path.c_str(), nullptr);
  if (!h)
    return all;
  std::vector<char> buffer(static_cast<std::size_t>(4410) * align);
  while ((last = plugin.Read(h, buffer.data(), 4410)) > 0)
    all.append(buffer.data(), static_cast<qsizetype>(last) * align);
  if (last < 0) {
    // After a failed Read, a further Read must fail as well.
    EXPECT_EQ(plugin.Read(h, buffer.data(), 1), -1) << "nothing after a failure";
  }
  EXPECT_EQ(plugin.CloseStream(h), 1);
  return all;
}

// The shared module for this parameter's plug-in, loaded on the first call.
TKplModule &KplConformance::P() {
  return LoadedPlugin(GetParam().Plugin);
}

void KplPluginTest::SetUp() {
  // The same check as KplConformance::SetUp, for plugin_.
  ASSERT_TRUE(P().HasInputExports()) << plugin_.toStdString() << ": " << dlerror();
  ASSERT_TRUE(dir.isValid());
}

// The expected bytes of count frames from position: position 10 and count 4 with blockAlign 4 give
// bytes 40 to 55; mid clips at the end, so a count past it gives fewer bytes.
QByteArray KplConformance::FramesAt(int position, int count) const {
  return sample_.Frames.mid(static_cast<qsizetype>(position) * align_,
                            static_cast<qsizetype>(count) * align_);
}

// Reads chunk frames at a time until Read gives 0 or less, checking that each result lies in
// 0..chunk; a failure ends the loop like the end does, and the caller's comparison shows the
// shortfall.
QByteArray KplConformance::ReadToEnd(WaveStreamHandle h, int chunk) {
  QByteArray all;
  for (;;) {
    std::vector<char> buffer(static_cast<std::size_t>(chunk) * align_);
    const int got = P().Read(h, buffer.data(), chunk);
    EXPECT_GE(got, 0);
    EXPECT_LE(got, chunk);
    if (got <= 0)
      return all;
    all.append(buffer.data(), static_cast<qsizetype>(got) * align_);
  }
}

namespace {

TEST_P(KplConformance, RecordsFollowTheInterface) {
  // A null caps pointer must be taken without a crash; nothing is checked from this call.
  P().GetCaps(nullptr);
  WaveStreamCaps caps;
  // Filling with 0xAB shows any byte of the record the plug-in leaves unset.
  std::memset(&caps, 0xAB, sizeof caps);
  P().GetCaps(&caps);
  ExpectNulFilled(caps.name, "name");
  // Bits outside WAVESTREAM_CAPS_MASK must be zero, and the about flag must match whether AboutDlg
  // is exported, in both directions.
  EXPECT_EQ(caps.flags & ~WAVESTREAM_CAPS_MASK, 0u) << "reserved bits are 0";
  EXPECT_EQ((caps.flags & WAVESTREAM_CAPS_ABOUT) != 0, P().AboutDlg != nullptr);
  // A settings page offered must be exported; an export may stay unoffered (a plug-in whose
  // page has nothing to set on this machine).
  if (caps.flags & WAVESTREAM_CAPS_CONFIG) {
    EXPECT_NE(P().ConfigDlg, nullptr);
  }

  const int count = P().GetFileTypeCount();
  ASSERT_GE(count, 1);
  std::uint32_t all = 0;
  for (int i = 0; i < count; ++i) {
    WaveStreamFileType type;
    std::memset(&type, 0xAB, sizeof type);
    ASSERT_EQ(P().GetFileTypeInfo(i, &type), 1) << i;
    ExpectNulFilled(type.description, "description");
    ExpectNulFilled(type.extension, "extension");
    EXPECT_EQ(type.extension[0], '.');
    // Each file type has at least one role bit and none outside the mask; the union of all types
    // is checked after the loop.
    EXPECT_NE(type.flags & WAVESTREAM_TYPE_MASK, 0u);
    EXPECT_EQ(type.flags & ~WAVESTREAM_TYPE_MASK, 0u);
    all |= type.flags;
  }
  // The index just below the range and the one just past it must give 0 and leave the 0x5A-filled
  // record unchanged to the byte.
  for (int index : {-1, count}) {
    WaveStreamFileType untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(P().GetFileTypeInfo(index, &untouched), 0) << index;
    for (std::size_t i = 0; i < sizeof untouched; ++i)
      ASSERT_EQ(reinterpret_cast<unsigned char *>(&untouched)[i], 0x5A) << index;
  }
  EXPECT_EQ(P().GetFileTypeInfo(0, nullptr), 0);
  EXPECT_NE(all & WAVESTREAM_TYPE_INPUT, 0u) << "the suite reads files";
  // A type offered for output needs both the CreateStream and the Write export.
  if (all & WAVESTREAM_TYPE_OUTPUT) {
    EXPECT_TRUE(P().CreateStream && P().Write);
  }
}

TEST_P(KplConformance, ReadsTheSampleExactlyAsTheHostDoes) {
  // The usual 4410 frames, an odd 7 that splits codec blocks, and more than the whole sample, so
  // that reads of any size must join up to the same bytes.
  for (int chunk : {4410, 7, total_ + 3}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    WaveStreamFormat format;
    // format is filled with 0xAB, and SameFormat compares whole records with memcmp, so a field
    // OpenStream leaves unwritten fails the check.
    std::memset(&format, 0xAB, sizeof format);
    WaveStreamHandle h = P().OpenStream(sample_.Path.c_str(), &format);
    ASSERT_NE(h, nullptr) << sample_.Path;
    EXPECT_TRUE(SameFormat(format, sample_.Format))
        << Show(format) << " / " << Show(sample_.Format);
    WaveStreamFormat again;
    std::memset(&again, 0, sizeof again);
    EXPECT_EQ(P().GetWaveFormat(h, &again), 1);
    EXPECT_TRUE(SameFormat(again, sample_.Format));
    // A null format record is refused with 0.
    EXPECT_EQ(P().GetWaveFormat(h, nullptr), 0);
    EXPECT_EQ(P().GetSampleCount(h), total_);
    EXPECT_EQ(P().GetPosition(h), 0);

    const QByteArray all = ReadToEnd(h, chunk);
    EXPECT_EQ(all.size(), sample_.Frames.size());
    EXPECT_TRUE(all == sample_.Frames) << "the frames differ";
    EXPECT_EQ(P().GetPosition(h), total_);
    // At the end, a further Read gives 0 and leaves the position at total_.
    std::vector<char> one(static_cast<std::size_t>(align_));
    EXPECT_EQ(P().Read(h, one.data(), 1), 0) << "at the end";
    EXPECT_EQ(P().GetPosition(h), total_);
    EXPECT_EQ(P().CloseStream(h), 1);
  }
  // A stream opened without a format record must still open and count the same frames.
  WaveStreamHandle h = P().OpenStream(sample_.Path.c_str(), nullptr);
  ASSERT_NE(h, nullptr) << "no format record wanted";
  EXPECT_EQ(P().GetSampleCount(h), total_);
  EXPECT_EQ(P().CloseStream(h), 1);
}

TEST_P(KplConformance, SeeksToTheExactFrame) {
  WaveStreamHandle h = P().OpenStream(sample_.Path.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  // Out of order, across block boundaries of every codec, both ends.
  const int positions[] = {total_ / 2 + 17, 1,    total_ - 1,  4095, 0, total_ / 3, 4097, 4096,
                           total_ - 2,      1153, total_ - 600};
  // Positions outside 0..total_-1 are skipped, so a short sample tests fewer of them: 4097 is
  // skipped when total_ is 4000.
  for (int position : positions) {
    if (position < 0 || position >= total_)
      continue;
    SCOPED_TRACE("position " + std::to_string(position));
    ASSERT_EQ(P().Seek(h, static_cast<std::uint32_t>(position)), position);
    EXPECT_EQ(P().GetPosition(h), position);
    // Near the end fewer than 701 frames remain: at total_ - 1 exactly one is expected.
    const int want = std::min(701, total_ - position);
    std::vector<char> buffer(static_cast<std::size_t>(701) * align_);
    const int got = P().Read(h, buffer.data(), 701);
    ASSERT_EQ(got, want);
    EXPECT_TRUE(QByteArray(buffer.data(), static_cast<qsizetype>(got) * align_) ==
                FramesAt(position, got));
    EXPECT_EQ(P().GetPosition(h), position + got);
  }
  // The position is set to 10 first, so the refused seeks below can be seen to leave it there.
  ASSERT_EQ(P().Seek(h, 10), 10);
  // total_ is one past the last frame, so seeking there is refused with -1 like 0xFFFFFFFF.
  EXPECT_EQ(P().Seek(h, static_cast<std::uint32_t>(total_)), -1);
  EXPECT_EQ(P().Seek(h, 0xFFFFFFFFu), -1);
  EXPECT_EQ(P().GetPosition(h), 10) << "a refused seek leaves the position";
  std::vector<char> buffer(static_cast<std::size_t>(4) * align_);
  // A Read of zero frames gives 0 and one into a null buffer gives -1; neither moves the position
  // from 10.
  EXPECT_EQ(P().Read(h, buffer.data(), 0), 0);
  EXPECT_EQ(P().Read(h, nullptr, 4), -1);
  EXPECT_EQ(P().GetPosition(h), 10);
  if (P().Write) {
    EXPECT_EQ(P().Write(h, buffer.data(), 4), -1) << "a read handle takes no frames";
  }
  ASSERT_EQ(P().Read(h, buffer.data(), 4), 4);
  EXPECT_TRUE(QByteArray(buffer.data(), 4 * align_) == FramesAt(10, 4));
  // Back to the start after the end was read, then through to the end again.
  ASSERT_EQ(P().Seek(h, static_cast<std::uint32_t>(total_ - 1)), total_ - 1);
  // Four frames are asked at total_ - 1 and only the one left comes back.
  ASSERT_EQ(P().Read(h, buffer.data(), 4), 1);
  // Seeking back after the end must clear any end-of-stream state, so that the whole sample reads
  // again.
  ASSERT_EQ(P().Seek(h, 0), 0);
  EXPECT_TRUE(ReadToEnd(h, 1000) == sample_.Frames);
  EXPECT_EQ(P().CloseStream(h), 1);
}

TEST_P(KplConformance, KeepsOnePositionPerStream) {
  // Two handles on the same file must be distinct; b seeks to the middle while a stays at frame 0,
  // and each read must come from its own stream's position.
  WaveStreamHandle a = P().OpenStream(sample_.Path.c_str(), nullptr);
  WaveStreamHandle b = P().OpenStream(sample_.Path.c_str(), nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  const int middle = total_ / 2;
  ASSERT_EQ(P().Seek(b, static_cast<std::uint32_t>(middle)), middle);
  std::vector<char> fa(static_cast<std::size_t>(5) * align_), fb(fa.size());
  ASSERT_EQ(P().Read(a, fa.data(), 5), 5);
  ASSERT_EQ(P().Read(b, fb.data(), 5), 5);
  EXPECT_TRUE(QByteArray(fa.data(), 5 * align_) == FramesAt(0, 5));
  EXPECT_TRUE(QByteArray(fb.data(), 5 * align_) == FramesAt(middle, 5));
  EXPECT_EQ(P().GetPosition(a), 5);
  EXPECT_EQ(P().GetPosition(b), middle + 5);
  EXPECT_EQ(P().CloseStream(b), 1);
  // a must go on from frame 5 after b was closed.
  ASSERT_EQ(P().Read(a, fa.data(), 5), 5) << "closing one stream leaves the other";
  EXPECT_TRUE(QByteArray(fa.data(), 5 * align_) == FramesAt(5, 5));
  EXPECT_EQ(P().CloseStream(a), 1);
}

// A plug-in that declares its streams independent delivers every stream exactly while several
// threads read different streams of it at once, as tracks in work do.
TEST_P(KplConformance, IndependentStreamsReadAtTheSameTime) {
  // caps is zeroed so a plug-in that writes no flags counts as not independent.
  WaveStreamCaps caps{};
  P().GetCaps(&caps);
  if ((caps.flags & WAVESTREAM_CAPS_INDEPENDENT_STREAMS) == 0) {
    GTEST_SKIP() << "its calls are made one at a time";
  }
  constexpr int kStreams = 3;
  WaveStreamHandle handles[kStreams];
  for (WaveStreamHandle &h : handles) {
    h = P().OpenStream(sample_.Path.c_str(), nullptr);
    ASSERT_NE(h, nullptr);
  }
  QByteArray read[kStreams];
  std::vector<std::thread> readers;
  for (int i = 0; i < kStreams; ++i) {
    // Each thread reads with its own block size, 1000, 1001 or 1002 frames, so the streams go out
    // of step; each thread writes only its own read[i].
    readers.emplace_back([&, i] {
      std::vector<char> block(static_cast<std::size_t>(1000 + i) * align_);
      int got;
      while ((got = P().Read(handles[i], block.data(), 1000 + i)) > 0) {
        read[i].append(block.data(), got * align_);
      }
    });
  }
  // All readers are joined before any result is compared or any handle closed.
  for (std::thread &reader : readers) {
    reader.join();
  }
  for (int i = 0; i < kStreams; ++i) {
    EXPECT_TRUE(read[i] == sample_.Frames) << "stream " << i;
    EXPECT_EQ(P().CloseStream(handles[i]), 1);
  }
}

TEST_P(KplConformance, RefusesWhatItCannotRead) {
  WaveStreamFormat format;
  std::memset(&format, 0x5A, sizeof format);
  // A null and an empty path are refused like any other.
  EXPECT_EQ(P().OpenStream(nullptr, &format), nullptr);
  EXPECT_EQ(P().OpenStream("", &format), nullptr);
  // The missing file and the folder carry the sample's extension, from its last dot, so a refusal
  // cannot rest on the extension alone.
  const QByteArray missing = QFile::encodeName(dir_->filePath(QStringLiteral("missing"))) +
                             QByteArray(std::strrchr(sample_.Path.c_str(), '.'));
  EXPECT_EQ(P().OpenStream(missing.constData(), &format), nullptr);
  const QByteArray folder = QFile::encodeName(dir_->filePath(QStringLiteral("folder"))) +
                            QByteArray(std::strrchr(sample_.Path.c_str(), '.'));
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
  EXPECT_EQ(P().OpenStream(folder.constData(), &format), nullptr) << "a folder";
  // MakeRefused writes files of this plug-in's kind that it must decline; each is tried with a
  // format record and without one.
  const std::vector<std::string> refused = GetParam().MakeRefused(dir_->path());
  EXPECT_FALSE(refused.empty());
  for (const std::string &path : refused) {
    EXPECT_EQ(P().OpenStream(path.c_str(), &format), nullptr) << path;
    EXPECT_EQ(P().OpenStream(path.c_str(), nullptr), nullptr) << path;
  }
  // The unary plus prints the 16-bit size as a number; 0x5A5A shows that no refused open wrote
  // into format.
  EXPECT_EQ(+format.size, 0x5A5A) << "the format record is left alone";
}

TEST_P(KplConformance, RefusesHandlesThatAreNotItsOwn) {
  // A block that looks like many plug-ins' records (a size, then a tag) but is none of them.
  alignas(16) unsigned char foreign[256];
  // A size of 64 in the first bytes and a tag at offset 2, the rest zero: a block a plug-in could
  // take for its own handle.
  std::memset(foreign, 0, sizeof foreign);
  foreign[0] = 64;
  std::memcpy(foreign + 2, "WAVW", 4);
  const QByteArray before(reinterpret_cast<const char *>(foreign), sizeof foreign);
  std::vector<WaveStreamHandle> handles = {nullptr, foreign};
  // A handle opened and then closed is tried too, so a plug-in must also refuse handles it has
  // already freed.
  WaveStreamHandle closed = P().OpenStream(sample_.Path.c_str(), nullptr);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(P().CloseStream(closed), 1);
  handles.push_back(closed);
  // Every call on the null, foreign or closed handle must give its failure value: -1, 0 from
  // GetWaveFormat and CloseStream, and an untouched format record.
  for (WaveStreamHandle h : handles) {
    std::vector<char> buffer(static_cast<std::size_t>(4) * align_);
    WaveStreamFormat format;
    std::memset(&format, 0x5A, sizeof format);
    EXPECT_EQ(P().Seek(h, 0), -1);
    EXPECT_EQ(P().Read(h, buffer.data(), 1), -1);
    if (P().Write) {
      EXPECT_EQ(P().Write(h, buffer.data(), 1), -1);
    }
    EXPECT_EQ(P().GetWaveFormat(h, &format), 0);
    EXPECT_EQ(+format.size, 0x5A5A);
    EXPECT_EQ(P().GetSampleCount(h), -1);
    EXPECT_EQ(P().GetPosition(h), -1);
    EXPECT_EQ(P().CloseStream(h), 0);
  }
  // The foreign block must come out unchanged: the calls may look at it but not write into it.
  EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(foreign), sizeof foreign) == before);
}

// The program's own host finds the plug-in in the Plugin folder, maps its extension to it and
// reads the sample through it as a conversion does.
TEST_P(KplConformance, ReadsThroughTheProgramsHost) {
  // The config home is set here too, since the host loads every plug-in in the folder, not only
  // this test's.
  UseTestConfigHome();
  TWaveStreamManager manager;
  manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  // The host knows the plug-in by the same path the parameter gives.
  ASSERT_TRUE(manager.IsLoaded(GetParam().Plugin));
  // BindAll runs before any open, so the host can find a plug-in by the sample's extension.
  manager.BindAll();
  std::unique_ptr<TWaveInputStream> stream =
      manager.OpenInputStream(QString::fromStdString(sample_.Path));
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(SameFormat(stream->Format, sample_.Format));
  EXPECT_EQ(stream->SampleCount, total_);
  QByteArray pcm;
  // 588 frames a read, as a conversion reads.
  std::vector<char> buffer(static_cast<std::size_t>(588) * align_);
  int got;
  while ((got = stream->Read(buffer.data(), 588)) > 0)
    pcm.append(buffer.data(), static_cast<qsizetype>(got) * align_);
  // The loop must end at 0, the end, not at a negative failure.
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(pcm == sample_.Frames);
  // Through the host, a file the plug-in refuses raises TError instead of giving a null stream.
  for (const std::string &path : GetParam().MakeRefused(dir_->path()))
    EXPECT_THROW(manager.OpenInputStream(QString::fromStdString(path)), TError) << path;
}

} // namespace

// Wraps EncodeTone for the suite: a failed encoder adds a test failure with its messages and gives
// an empty path, which SetUp then meets through its check of the frames or the opens that follow.
TKplSample
EncodedSample(const QString &dir, const QString &name, const WaveStreamFormat &format, int frames,
              const QString &program,
              const std::function<QStringList(const QString &wav, const QString &out)> &arguments) {
  QString errors;
  const encodedaudio::TEncoded encoded =
      encodedaudio::EncodeTone(dir, name, format, frames, program, arguments, &errors);
  EXPECT_FALSE(encoded.Path.empty()) << errors.toStdString();
  return {encoded.Path, format, encoded.Frames};
}
