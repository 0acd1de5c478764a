// Every plug-in whose codec library or pages lie in modules of their own, copied into a folder
// without those modules, as a broken installation leaves it: it still loads and answers which
// files it takes; opening a stream fails, and the reason, naming the missing module, goes to
// standard error; the about page is not shown and says why, and without the decoder it shows
// what is missing in the place of the library's version. Once the modules are copied beside it,
// the same plug-in reads the file and shows its page: the failures came from the missing modules
// alone.
#include "plugin-input/strinput.h"
#include "support/encodedaudio.h"
#include "support/kplmodule.h"
#include "support/pluginabout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace encodedaudio;

namespace {

struct TModuleCase {
  const char *Plugin;
  const char *Extension;
  // Files the plug-in needs to load at all (kplape's codec library).
  std::vector<const char *> Companions;
  const char *Decoder; // the module that links the codec library
  const char *Page;    // the module of the about page
  // Whether the about page has the input plug-ins' library line.
  bool LibraryLine;
  // A file of the plug-in's kind in dir, made by the format's real encoder; its path.
  std::function<std::string(const QString &dir)> MakeSample;
};

std::string Encoded(const QString &dir, const char *name, const QString &program,
                    const std::function<QStringList(const QString &, const QString &)> &args) {
  QString errors;
  const TEncoded file =
      EncodeTone(dir, QLatin1String(name), Pcm(2, 44100, 16), 4410, program, args, &errors);
  EXPECT_FALSE(file.Path.empty()) << errors.toStdString();
  return file.Path;
}

const std::vector<TModuleCase> &Cases() {
  static const std::vector<TModuleCase> cases = {
      {"kplflac.kpl",
       ".flac",
       {},
       "kplflac-decoder.so",
       "kplinput-about.so",
       true,
       [](const QString &dir) {
         return Encoded(dir, "sample.flac", "flac", [](const QString &wav, const QString &out) {
           return QStringList{"--silent", "--force", "-o", out, wav};
         });
       }},
      {"kplwavpack.kpl",
       ".wv",
       {},
       "kplwavpack-decoder.so",
       "kplinput-about.so",
       true,
       [](const QString &dir) {
         return Encoded(dir, "sample.wv", "wavpack", [](const QString &wav, const QString &out) {
           return QStringList{"-q", "-y", wav, "-o", out};
         });
       }},
      {"kplffmpeg.kpl",
       ".tta",
       {},
       "kplffmpeg-decoder.so",
       "kplinput-about.so",
       true,
       [](const QString &dir) {
         return Encoded(dir, "sample.tta", "ffmpeg", [](const QString &wav, const QString &out) {
           return QStringList{"-v", "error", "-nostdin", "-y", "-i", wav, out};
         });
       }},
      {"kplape.kpl",
       ".ape",
       {"libMAC.so"},
       "libMAC-decoder.so",
       "kplape-dialog.so",
       false,
       [](const QString &) { return std::string(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"); }},
  };
  return cases;
}

// Copies a file of the build's Plugin folder into dir.
bool CopyBuilt(const char *name, const QString &dir) {
  return QFile::copy(TKplModule::Built(name), QDir(dir).filePath(QLatin1String(name)));
}

void PrintTo(const TModuleCase &c, std::ostream *os) {
  *os << c.Plugin;
}

class PluginModules : public ::testing::TestWithParam<TModuleCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid() && folder_.isValid());
    const TModuleCase &c = GetParam();
    sample_ = c.MakeSample(work_.path());
    ASSERT_FALSE(sample_.empty());
    ASSERT_TRUE(CopyBuilt(c.Plugin, folder_.path()));
    for (const char *companion : c.Companions)
      ASSERT_TRUE(CopyBuilt(companion, folder_.path()));
  }

  // Opens the sample; true when the plug-in gave a stream (closed again at once). The plug-in's
  // messages on standard error are left in `errors`.
  bool Opens(const TKplModule &plugin, std::string &errors) {
    WaveStreamFormat format{};
    testing::internal::CaptureStderr();
    WaveStreamHandle handle = plugin.OpenStream(sample_.c_str(), &format);
    errors = testing::internal::GetCapturedStderr();
    if (handle)
      EXPECT_EQ(plugin.CloseStream(handle), 1);
    return handle != nullptr;
  }

  TAboutPageTexts About(const TKplModule &plugin, std::string &errors) {
    testing::internal::CaptureStderr();
    const TAboutPageTexts texts = ShowAboutPage(plugin);
    errors = testing::internal::GetCapturedStderr();
    return texts;
  }

  QTemporaryDir work_, folder_;
  std::string sample_;
};

TEST_P(PluginModules, AnswersForItsTypesButOpensNothingWithoutItsDecoder) {
  const TModuleCase &c = GetParam();
  TKplModule plugin(QDir(folder_.path()).filePath(QLatin1String(c.Plugin)));
  ASSERT_NE(plugin.Module, nullptr) << dlerror();
  ASSERT_EQ(plugin.AttachResult, 1);
  ASSERT_GE(plugin.GetFileTypeCount(), 1);
  WaveStreamFileType type{};
  ASSERT_EQ(plugin.GetFileTypeInfo(0, &type), 1);
  EXPECT_STREQ(type.extension, c.Extension);
  EXPECT_NE(type.flags & WAVESTREAM_TYPE_INPUT, 0u);

  std::string errors;
  EXPECT_FALSE(Opens(plugin, errors));
  EXPECT_NE(errors.find(c.Decoder), std::string::npos) << errors;

  ASSERT_TRUE(CopyBuilt(c.Decoder, folder_.path()));
  EXPECT_TRUE(Opens(plugin, errors)) << errors;
  EXPECT_EQ(errors.find(c.Decoder), std::string::npos) << errors;
}

TEST_P(PluginModules, ShowsNoPageWithoutItsModuleAndSaysWhy) {
  const TModuleCase &c = GetParam();
  TKplModule plugin(QDir(folder_.path()).filePath(QLatin1String(c.Plugin)));
  ASSERT_NE(plugin.Module, nullptr) << dlerror();
  ASSERT_NE(plugin.AboutDlg, nullptr);

  std::string errors;
  EXPECT_FALSE(About(plugin, errors).Shown);
  EXPECT_NE(errors.find(c.Page), std::string::npos) << errors;

  // The page without the decoder: shown, with what is missing instead of the library's version.
  ASSERT_TRUE(CopyBuilt(c.Page, folder_.path()));
  TAboutPageTexts texts = About(plugin, errors);
  EXPECT_TRUE(texts.Shown) << errors;
  if (c.LibraryLine)
    EXPECT_EQ(texts.LibraryVersion, strinput::_txt_LibraryMissing);

  ASSERT_TRUE(CopyBuilt(c.Decoder, folder_.path()));
  texts = About(plugin, errors);
  EXPECT_TRUE(texts.Shown) << errors;
  // Standard error may hold Qt's own notes about the platform, never a module's name.
  EXPECT_EQ(errors.find(c.Page), std::string::npos) << errors;
  EXPECT_EQ(errors.find(c.Decoder), std::string::npos) << errors;
  if (c.LibraryLine) {
    EXPECT_FALSE(texts.LibraryVersion.isEmpty());
    EXPECT_NE(texts.LibraryVersion, strinput::_txt_LibraryMissing);
  }
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginModules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TModuleCase> &info) {
                           std::string name = info.param.Plugin;
                           return name.substr(0, name.find('.'));
                         });

} // namespace
