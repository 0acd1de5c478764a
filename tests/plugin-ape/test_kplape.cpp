// The real kplape.kpl from the build's Plugin folder with the real libMAC.so beside it: the
// conformance suite, its records, every test file decoded against the ffmpeg program, refused
// files and formats.
#include "apecodec/apefixtures.h"
#include "messages/error.h"
#include "plugin-ape/kplapeloader.h"
#include "plugins/wavestreammanager.h"
#include "support/kplconformance.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace apefixtures;

namespace {

// Loads the built kplape.kpl once for the whole process, in a function-local static that unloads
// at exit, and calls its entry points directly: the capability and file-type records, decoding of
// every audio test file compared byte for byte with the PCM the ffmpeg program produces from it,
// and refusal of bad files and formats. The same plug-in path also feeds the shared KplConformance
// suite. Records are prefilled with 0x7F or 0x5A before each call, so a field left unwritten shows
// as a wrong value. The last test reads the same files through TWaveStreamManager, as the program
// does.
TKplApe &Plugin() {
  static TKplApe plugin;
  return plugin;
}

// The conformance suite on the real 3.99 file, against what the ffmpeg program decodes from it.
TKplSample ApeSample(const QString &) {
  TKplSample sample;
  sample.Path = DataFile("real-3990-3s.ape");
  // Tag 1 (PCM), 2 channels, 44100 Hz, 176400 bytes per second = 44100 × 4, block align 4 = 2
  // channels × 2 bytes, 16 bits, size 18.
  sample.Format = {1, 2, 44100, 176400, 4, 16, 18};
  // The expected frames are decoded by the ffmpeg program from the same file at run time, not
  // stored.
  const std::vector<unsigned char> pcm = FfmpegPcm(sample.Path);
  sample.Frames =
      QByteArray(reinterpret_cast<const char *>(pcm.data()), static_cast<qsizetype>(pcm.size()));
  return sample;
}

std::vector<std::string> RefusedApe(const QString &) {
  std::vector<std::string> paths;
  for (const std::string &name : RefusedFiles())
    paths.push_back(DataFile(name));
  return paths;
}

// The suite gets the built plug-in's path and both callbacks; the QString each callback receives
// is not used.
INSTANTIATE_TEST_SUITE_P(KplApe, KplConformance,
                         ::testing::Values(TKplConformance{"kplape", TKplApe::BuiltPlugin(),
                                                           ApeSample, RefusedApe}),
                         KplConformanceName);

class KplApe : public ::testing::Test {
protected:
  // Every fixture test stops at once if the shared plug-in failed to load, printing the dynamic
  // loader's last error.
  void SetUp() override { ASSERT_TRUE(Plugin().Loaded()) << dlerror(); }
  TKplApe &P() { return Plugin(); }
};

TEST_F(KplApe, DescribesItselfAndItsFileType) {
  WaveStreamCaps caps;
  std::memset(&caps, 0x7F, sizeof caps);
  P().GetCaps(&caps);
  EXPECT_STREQ(caps.name, "Monkey's Audio Codec Wave Stream");
  for (size_t i = std::strlen(caps.name); i < sizeof caps.name; ++i)
    ASSERT_EQ(caps.name[i], 0) << "the rest of the field is NUL-filled";
  // Unary plus widens a narrow field so gtest prints it as a number rather than a character.
  EXPECT_EQ(+caps.version, 80);
  // The project's codec library only reads: no settings page (the compression level) and no
  // output are offered.
  EXPECT_EQ(+caps.flags, WAVESTREAM_CAPS_ABOUT | WAVESTREAM_CAPS_INDEPENDENT_STREAMS);
  // A null record must be accepted without a crash.
  P().GetCaps(nullptr);

  EXPECT_EQ(P().GetFileTypeCount(), 1);
  WaveStreamFileType type;
  std::memset(&type, 0x7F, sizeof type);
  ASSERT_EQ(P().GetFileTypeInfo(0, &type), 1);
  EXPECT_STREQ(type.description, "Monkey's Audio Codec File");
  EXPECT_STREQ(type.extension, ".ape");
  EXPECT_EQ(+type.flags, +WAVESTREAM_TYPE_INPUT);

  // Both indexes lie outside the single file type: the call returns 0 and every byte of the record
  // must still be 0x5A.
  for (int index : {-1, 1}) {
    WaveStreamFileType untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(P().GetFileTypeInfo(index, &untouched), 0);
    for (size_t i = 0; i < sizeof untouched; ++i)
      ASSERT_EQ(reinterpret_cast<unsigned char *>(&untouched)[i], 0x5A);
  }
  EXPECT_EQ(P().GetFileTypeInfo(0, nullptr), 0);
}

class KplApeAudioFile : public KplApe, public ::testing::WithParamInterface<std::string> {};

TEST_P(KplApeAudioFile, DecodesToTheFfmpegPcmAndTheDeclaredFrameCount) {
  const std::string path = DataFile(GetParam());
  const std::vector<unsigned char> oracle = FfmpegPcm(path);
  ASSERT_FALSE(oracle.empty());
  WaveStreamFormat format;
  std::memset(&format, 0x7F, sizeof format);
  WaveStreamHandle h = P().OpenStream(path.c_str(), &format);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(+format.formatTag, 1);
  EXPECT_EQ(+format.channels, 2);
  EXPECT_EQ(+format.samplesPerSec, 44100u);
  EXPECT_EQ(+format.bitsPerSample, 16);
  EXPECT_EQ(+format.blockAlign, 4);
  EXPECT_EQ(+format.avgBytesPerSec, 176400u);
  EXPECT_EQ(+format.size, 18);
  WaveStreamFormat again;
  ASSERT_EQ(P().GetWaveFormat(h, &again), 1);
  // GetWaveFormat must give back the record OpenStream filled, in every byte.
  EXPECT_EQ(std::memcmp(&again, &format, sizeof format), 0);

  const int total = P().GetSampleCount(h);
  // The expected count comes from the file's own header, parsed apart from the plug-in.
  EXPECT_EQ(total, ReadDeclaredHeader(ReadBytes(path)).totalBlocks);
  EXPECT_EQ(P().GetPosition(h), 0);

  // The host's pattern: consecutive buffers from frame 0 onward.
  std::vector<unsigned char> pcm, buffer(4410 * 4);
  int got;
  // Read counts frames, not bytes: 4410 frames of 4 bytes fill the buffer exactly, and only got ×
  // 4 bytes are kept from a short last read. The loop also ends on a negative result, which the
  // next check rejects.
  while ((got = P().Read(h, buffer.data(), 4410)) > 0)
    pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * 4);
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(pcm == oracle) << pcm.size() << " bytes against " << oracle.size();
  // Bytes divided by the 4-byte block align give frames.
  EXPECT_EQ(static_cast<int>(pcm.size() / 4), total);
  EXPECT_EQ(P().GetPosition(h), total);
  EXPECT_EQ(P().CloseStream(h), 1);
}

INSTANTIATE_TEST_SUITE_P(TestData, KplApeAudioFile, ::testing::ValuesIn(AudioFiles()));

class KplApeRefusedFile : public KplApe, public ::testing::WithParamInterface<std::string> {};

TEST_P(KplApeRefusedFile, GivesNoStream) {
  WaveStreamFormat format;
  std::memset(&format, 0x5A, sizeof format);
  EXPECT_EQ(P().OpenStream(DataFile(GetParam()).c_str(), &format), nullptr);
  // Filled with 0x5A, the 16-bit size field reads 0x5A5A unless the plug-in wrote to it.
  EXPECT_EQ(+format.size, 0x5A5A) << "the format record is left alone";
  EXPECT_EQ(P().OpenStream(DataFile(GetParam()).c_str(), nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TestData, KplApeRefusedFile, ::testing::ValuesIn(RefusedFiles()));

TEST_F(KplApe, RefusesMissingAndUnnamedFiles) {
  WaveStreamFormat format;
  EXPECT_EQ(P().OpenStream(nullptr, &format), nullptr);
  EXPECT_EQ(P().OpenStream("", &format), nullptr);
  EXPECT_EQ(P().OpenStream("/nonexistent/album.ape", &format), nullptr);
}

TEST_F(KplApe, CreateStreamRefusesBadFormatsAndCreatesNothing) {
  QTemporaryDir dir;
  // Every case targets the same name, so each existence check sees only what that case left
  // behind.
  const QByteArray name = QFile::encodeName(dir.filePath("out.ape"));
  const WaveStreamFormat good{1, 2, 44100, 176400, 4, 16, 18};
  struct Case {
    const char *what;
    WaveStreamFormat format;
  } cases[] = {
      {"block align 3 for 2 x 16 bits", {1, 2, 44100, 132300, 3, 16, 18}},
      {"block align 2 for 2 x 16 bits", {1, 2, 44100, 88200, 2, 16, 18}},
      {"size 16", {1, 2, 44100, 176400, 4, 16, 16}},
      {"size 0", {1, 2, 44100, 176400, 4, 16, 0}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(P().CreateStream(name.constData(), &c.format, 1), nullptr) << c.what;
    EXPECT_FALSE(QFile::exists(dir.filePath("out.ape"))) << c.what;
  }
  EXPECT_EQ(P().CreateStream(nullptr, &good, 1), nullptr);
  EXPECT_EQ(P().CreateStream(name.constData(), nullptr, 1), nullptr);
  // The project's own library has no encoder: a good format still gives no stream, and no file.
  EXPECT_EQ(P().CreateStream(name.constData(), &good, 1), nullptr);
  EXPECT_FALSE(QFile::exists(dir.filePath("out.ape")));
}

// The program's own host: it finds kplape.kpl in the Plugin folder, maps ".ape" to it, and reads
// every file through it as a conversion does.
TEST(KplApeInTheHost, ReadsEveryFileAsTheProgramDoes) {
  // The configuration folder is pointed at the temporary one before any plug-in is loaded by the
  // host.
  TestConfigHome();
  TWaveStreamManager manager;
  manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  ASSERT_TRUE(manager.IsLoaded(TKplApe::BuiltPlugin()));
  // Binding comes after all plug-ins are loaded and before any file is opened.
  manager.BindAll();
  for (const std::string &name : AudioFiles()) {
    const std::string path = DataFile(name);
    const std::vector<unsigned char> oracle = FfmpegPcm(path);
    std::unique_ptr<TWaveInputStream> stream =
        manager.OpenInputStream(QString::fromStdString(path));
    ASSERT_NE(stream, nullptr) << name;
    EXPECT_EQ(stream->SampleCount, ReadDeclaredHeader(ReadBytes(path)).totalBlocks) << name;
    EXPECT_EQ(+stream->Format.size, 18);
    // 588 frames per read, unlike the 4410 of the direct test, so a second read pattern must reach
    // the same bytes.
    std::vector<unsigned char> pcm, buffer(588 * 4);
    int got;
    while ((got = stream->Read(buffer.data(), 588)) > 0)
      pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * 4);
    EXPECT_EQ(got, 0) << name;
    EXPECT_TRUE(pcm == oracle) << name;
  }
  for (const std::string &name : RefusedFiles())
    EXPECT_THROW(manager.OpenInputStream(QString::fromStdString(DataFile(name))), TError) << name;
}

} // namespace
