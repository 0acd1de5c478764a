// What every wave-stream plug-in of the build must do with its handles, checked on the real
// .kpl files loaded with dlopen as the host loads them: a stream reads from frame 0 and seeks
// inside its length; after CloseStream the handle is dead, and every function refuses it with
// its failure value without touching what it pointed to (the sanitizers of the test build see
// any read of the freed record). A new plug-in is one more row of Plugins().
#include "plugins/wavestream.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TConformanceCase {
  const char *plugin; // file name in the build's Plugin directory
  // Writes a file that the plug-in opens into dir; its path.
  QString (*makeInput)(const QString &dir);
};

QString MakeWav(const QString &dir) {
  const QString path = dir + QStringLiteral("/input.wav");
  return testsupport::WriteTestWav(path, 44100) ? path : QString();
}

QString ApeFromTestData(const QString &) {
  return QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape");
}

const std::vector<TConformanceCase> &Plugins() {
  static const std::vector<TConformanceCase> cases = {
      {"kplwav.kpl", MakeWav},
      {"kplape.kpl", ApeFromTestData},
  };
  return cases;
}

struct TLoadedPlugin {
  void *Module = nullptr;
  WaveStreamEntryPointFn Entry = nullptr;
  WaveStreamOpenStreamFn OpenStream = nullptr;
  WaveStreamSeekFn Seek = nullptr;
  WaveStreamReadFn Read = nullptr;
  WaveStreamWriteFn Write = nullptr;
  WaveStreamCloseStreamFn CloseStream = nullptr;
  WaveStreamGetWaveFormatFn GetWaveFormat = nullptr;
  WaveStreamGetSampleCountFn GetSampleCount = nullptr;
  WaveStreamGetPositionFn GetPosition = nullptr;

  explicit TLoadedPlugin(const QString &path) {
    Module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Module)
      return;
    Entry = reinterpret_cast<WaveStreamEntryPointFn>(dlsym(Module, WAVESTREAM_ENTRY_POINT_NAME));
    if (Entry && Entry(WAVESTREAM_PROCESS_ATTACH) == 0) {
      dlclose(Module);
      Module = nullptr;
      return;
    }
    Bind(OpenStream, "OpenStream");
    Bind(Seek, "Seek");
    Bind(Read, "Read");
    Bind(Write, "Write");
    Bind(CloseStream, "CloseStream");
    Bind(GetWaveFormat, "GetWaveFormat");
    Bind(GetSampleCount, "GetSampleCount");
    Bind(GetPosition, "GetPosition");
  }
  ~TLoadedPlugin() {
    if (!Module)
      return;
    if (Entry)
      Entry(WAVESTREAM_PROCESS_DETACH);
    dlclose(Module);
  }
  bool Complete() const {
    return Module && OpenStream && Seek && Read && CloseStream && GetWaveFormat && GetSampleCount &&
           GetPosition;
  }
  template <typename F> void Bind(F &fn, const char *name) {
    fn = reinterpret_cast<F>(dlsym(Module, name));
  }
};

class PluginConformance : public testing::TestWithParam<TConformanceCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Plug-ins that keep settings keep them here, not in the user's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  }
  QTemporaryDir dir;
};

TEST_P(PluginConformance, AClosedHandleIsRefusedEverywhere) {
  const TConformanceCase &c = GetParam();
  TLoadedPlugin p(QStringLiteral(QUARROW_PLUGIN_DIR "/") + QLatin1String(c.plugin));
  ASSERT_TRUE(p.Complete()) << c.plugin << ": " << dlerror();
  const QString input = c.makeInput(dir.path());
  ASSERT_FALSE(input.isEmpty());

  WaveStreamFormat format{};
  WaveStreamHandle h = p.OpenStream(QFile::encodeName(input).constData(), &format);
  ASSERT_NE(h, nullptr) << c.plugin;
  const int count = p.GetSampleCount(h);
  ASSERT_GT(count, 1000);
  ASSERT_GT(format.blockAlign, 0);
  std::vector<unsigned char> buffer(588u * format.blockAlign);
  EXPECT_EQ(p.GetPosition(h), 0);
  EXPECT_EQ(p.Read(h, buffer.data(), 588), 588);
  EXPECT_EQ(p.Seek(h, static_cast<uint32_t>(count - 1)), count - 1);
  EXPECT_EQ(p.Read(h, buffer.data(), 588), 1);
  EXPECT_EQ(p.Seek(h, static_cast<uint32_t>(count)), -1);
  EXPECT_EQ(p.Seek(h, 100), 100);
  ASSERT_EQ(p.CloseStream(h), 1);

  WaveStreamFormat after{};
  EXPECT_EQ(p.Seek(h, 0), -1) << c.plugin;
  EXPECT_EQ(p.Seek(h, 100), -1) << c.plugin;
  EXPECT_EQ(p.Read(h, buffer.data(), 588), -1) << c.plugin;
  EXPECT_EQ(p.GetPosition(h), -1) << c.plugin;
  EXPECT_EQ(p.GetSampleCount(h), -1) << c.plugin;
  EXPECT_EQ(p.GetWaveFormat(h, &after), 0) << c.plugin;
  if (p.Write) {
    EXPECT_EQ(p.Write(h, buffer.data(), 1), -1) << c.plugin;
  }
  EXPECT_EQ(p.CloseStream(h), 0) << c.plugin;

  // A null handle gets the same answers.
  EXPECT_EQ(p.Seek(nullptr, 0), -1);
  EXPECT_EQ(p.Read(nullptr, buffer.data(), 1), -1);
  EXPECT_EQ(p.GetPosition(nullptr), -1);
  EXPECT_EQ(p.GetSampleCount(nullptr), -1);
  EXPECT_EQ(p.GetWaveFormat(nullptr, &after), 0);
  EXPECT_EQ(p.CloseStream(nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Build, PluginConformance, testing::ValuesIn(Plugins()),
    [](const testing::TestParamInfo<TConformanceCase> &info) {
      return QString::fromLatin1(info.param.plugin).section(u'.', 0, 0).toStdString();
    });

} // namespace
