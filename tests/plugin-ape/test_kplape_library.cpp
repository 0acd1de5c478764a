// kplape with stand-in codec libraries beside copies of it: which libraries it accepts, the
// write path and its failures, the stored compression level and the dialog that changes it,
// the settings folder that cannot be made, and the library found only on the search path.
#include "apecodec/macdll.h"
#include "plugin-ape/kplapeloader.h"

#include "plugin-ape/widgetapp.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Loads private copies of kplape.kpl, each with a chosen libMAC.so variant beside it, to check
// which libraries it attaches to, writing through the library and its failures, the stored
// compression level and the dialog that changes it. The variant library records what it gets: a
// written file holds "FAKEAPE ", the level value and a newline, then the format record, the PCM
// bytes and "END", which WrittenLevel and the expected bytes below rely on. Every test starts
// without a settings file, and dialog tests queue their actions before the call that opens the
// modal dialog. The search-path test runs a separate probe process.
QString Fake(const char *variant) {
  return QStringLiteral(FAKEMAC_DIR "/%1/libMAC.so").arg(QLatin1String(variant));
}

// 16-bit stereo at 44100 Hz: 176400 = 44100 × 4 bytes per second.
const WaveStreamFormat kCdFormat{1, 2, 44100, 176400, 4, 16, 18};

QByteArray ReadFile(const QString &path) {
  QFile file(path);
  // A missing or unreadable file gives an empty array, so comparisons fail instead of crashing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  // Parent folders are made first, since a test may have removed the settings folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The level value the fake library was given for a file it wrote.
int WrittenLevel(const QString &path) {
  // The value runs from offset 8, after the prefix, to the first newline: "FAKEAPE 2000\n" gives
  // mid(8, 12 - 8) = "2000", so 2000; a missing file or another prefix gives -1.
  const QByteArray bytes = ReadFile(path);
  if (!bytes.startsWith("FAKEAPE "))
    return -1;
  return bytes.mid(8, bytes.indexOf('\n') - 8).toInt();
}

class KplApeLibrary : public ::testing::Test {
protected:
  // The configuration folder must be redirected before any plug-in loads, and dialogs need the
  // widget application.
  static void SetUpTestSuite() {
    TestConfigHome();
    EnsureWidgetApplication();
  }
  // Removing the settings file before each test keeps a level stored by one test out of the next.
  void SetUp() override { QFile::remove(TestSettingsFile()); }
  QTemporaryDir out_;
  QString Out(const char *name) const { return out_.filePath(QLatin1String(name)); }
};

TEST_F(KplApeLibrary, RefusesToLoadWithAnIncompatibleOrIncompleteLibrary) {
  // The module loads (Module is set) but attaching reports 0, so the plug-in refuses these
  // libraries rather than failing to find one.
  for (const char *variant : {"incompatible", "no_finish"}) {
    TKplApe plugin(Fake(variant));
    ASSERT_NE(plugin.Module, nullptr) << variant;
    EXPECT_EQ(plugin.AttachResult, 0) << variant;
  }
  TKplApe plugin(Fake("ok"));
  EXPECT_EQ(plugin.AttachResult, 1);
}

TEST_F(KplApeLibrary, WritesThroughTheCompressor) {
  TKplApe plugin(Fake("ok"));
  ASSERT_TRUE(plugin.Loaded());
  const QByteArray name = QFile::encodeName(Out("out.ape"));
  // Overwrite 0 is enough here because the output directory is new.
  WaveStreamHandle h = plugin.CreateStream(name.constData(), &kCdFormat, 0);
  ASSERT_NE(h, nullptr);
  std::vector<unsigned char> pcm(1000 * 4);
  // A byte pattern that changes along the buffer makes dropped or misplaced bytes show in the
  // comparison.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(plugin.Write(h, pcm.data(), 600), 600);
  EXPECT_EQ(plugin.Write(h, pcm.data() + 600 * 4, 400), 400);
  // Zero frames writes nothing and gives 0; a null buffer or a negative count gives -1.
  EXPECT_EQ(plugin.Write(h, pcm.data(), 0), 0);
  EXPECT_EQ(plugin.Write(h, nullptr, 5), -1);
  EXPECT_EQ(plugin.Write(h, pcm.data(), -1), -1);
  EXPECT_EQ(plugin.GetSampleCount(h), 1000);
  unsigned char buffer[16];
  // A stream opened for writing refuses Read and Seek.
  EXPECT_EQ(plugin.Read(h, buffer, 1), -1);
  EXPECT_EQ(plugin.Seek(h, 0), -1);
  WaveStreamFormat format;
  ASSERT_EQ(plugin.GetWaveFormat(h, &format), 1);
  EXPECT_EQ(std::memcmp(&format, &kCdFormat, sizeof format), 0);
  EXPECT_EQ(plugin.CloseStream(h), 1);

  // The library got the caller's format record and every byte, then finished the file.
  const QByteArray expected =
      QByteArray("FAKEAPE 2000\n") +
      QByteArray(reinterpret_cast<const char *>(&kCdFormat), sizeof kCdFormat) +
      QByteArray(reinterpret_cast<const char *>(pcm.data()), static_cast<int>(pcm.size())) + "END";
  EXPECT_EQ(ReadFile(Out("out.ape")), expected);

  // Overwrite 0 leaves an existing file alone; overwrite 1 writes it anew.
  EXPECT_EQ(plugin.CreateStream(name.constData(), &kCdFormat, 0), nullptr);
  EXPECT_EQ(ReadFile(Out("out.ape")), expected);
  h = plugin.CreateStream(name.constData(), &kCdFormat, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plugin.CloseStream(h), 1);
  // An empty stream still gets the 13-byte header "FAKEAPE 2000\n", the format record and the
  // 3-byte "END".
  EXPECT_EQ(ReadFile(Out("out.ape")).size(), static_cast<int>(13 + sizeof kCdFormat + 3));
}

TEST_F(KplApeLibrary, LeavesNoBrokenFileWhenTheCompressorFails) {
  const QByteArray name = QFile::encodeName(Out("out.ape"));
  {
    TKplApe plugin(Fake("start_fails"));
    ASSERT_TRUE(plugin.Loaded());
    // When the library cannot start, CreateStream gives no stream and leaves no file.
    EXPECT_EQ(plugin.CreateStream(name.constData(), &kCdFormat, 1), nullptr);
    EXPECT_FALSE(QFile::exists(Out("out.ape")));
  }
  // adddata_fails fails the write itself (-1), finish_fails only at closing; either way
  // CloseStream still reports 1 and no file is left.
  for (const char *variant : {"adddata_fails", "finish_fails"}) {
    TKplApe plugin(Fake(variant));
    ASSERT_TRUE(plugin.Loaded());
    WaveStreamHandle h = plugin.CreateStream(name.constData(), &kCdFormat, 1);
    ASSERT_NE(h, nullptr) << variant;
    unsigned char pcm[64] = {};
    const int written = plugin.Write(h, pcm, 16);
    EXPECT_EQ(written, std::strcmp(variant, "adddata_fails") == 0 ? -1 : 16) << variant;
    EXPECT_EQ(plugin.CloseStream(h), 1) << variant;
    EXPECT_FALSE(QFile::exists(Out("out.ape"))) << variant;
  }
}

// The stored level, as the settings file holds it, and the value writing passes to the library.
TEST_F(KplApeLibrary, WritesWithTheStoredCompressionLevel) {
  // Levels 0..4 give 1000..5000 in steps of 1000; 7 clamps to 4 and -3 to 0. The key under [Other]
  // is ignored, while the lowercase section and key with spaces around '=' still count as level 3.
  // A non-number and a missing file both give the default level 1 (2000).
  const struct {
    const char *stored; // null: no settings file
    int value;
  } cases[] = {
      {"[System]\nCompressionLevel=0\n", 1000},
      {"[System]\nCompressionLevel=1\n", 2000},
      {"[System]\nCompressionLevel=2\n", 3000},
      {"[System]\nCompressionLevel=3\n", 4000},
      {"[System]\nCompressionLevel=4\n", 5000},
      {"[System]\nCompressionLevel=7\n", 5000},
      {"[System]\nCompressionLevel=-3\n", 1000},
      {"[Other]\nCompressionLevel=3\n[system]\ncompressionlevel = 3\n", 4000},
      {"[System]\nCompressionLevel=abc\n", 2000},
      {nullptr, 2000},
  };
  for (const auto &c : cases) {
    const QString what = c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("(no file)");
    QFile::remove(TestSettingsFile());
    if (c.stored)
      WriteFile(TestSettingsFile(), c.stored);
    {
      // The plug-in lives in its own scope so it is unloaded before the settings file is checked.
      TKplApe plugin(Fake("ok"));
      ASSERT_TRUE(plugin.Loaded());
      const QByteArray name = QFile::encodeName(Out("level.ape"));
      WaveStreamHandle h = plugin.CreateStream(name.constData(), &kCdFormat, 1);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(plugin.CloseStream(h), 1);
      EXPECT_EQ(WrittenLevel(Out("level.ape")), c.value) << what.toStdString();
    }
    // The user changed nothing: unloading leaves the file as it was, or missing.
    EXPECT_EQ(QFile::exists(TestSettingsFile()), c.stored != nullptr) << what.toStdString();
    if (c.stored) {
      EXPECT_EQ(ReadFile(TestSettingsFile()), QByteArray(c.stored)) << what.toStdString();
    }
  }
}

// Runs `act` on the plug-in's modal dialog as soon as it shows.
void OnDialog(const std::function<void(QWidget *)> &act) {
  // The zero-time timer fires only when an event loop runs, here the dialog's modal loop, so
  // OnDialog must be called before ConfigDlg or AboutDlg; the dialog is then the active modal
  // widget.
  QTimer::singleShot(0, [act] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog";
      return;
    }
    act(dialog);
  });
}

TEST_F(KplApeLibrary, DialogChangesTheLevelOnlyWithOK) {
  // Stored 7 clamps to position 4, the last level name.
  WriteFile(TestSettingsFile(), "[System]\nCompressionLevel=7\n");
  TKplApe plugin(Fake("ok"));
  ASSERT_TRUE(plugin.Loaded());
  const QByteArray name = QFile::encodeName(Out("dlg.ape"));
  // Writes an empty stream and reads back the level value the library got, so each check sees the
  // level in force at that moment.
  auto levelWritten = [&] {
    WaveStreamHandle h = plugin.CreateStream(name.constData(), &kCdFormat, 1);
    EXPECT_NE(h, nullptr);
    plugin.CloseStream(h);
    return WrittenLevel(Out("dlg.ape"));
  };

  int shown = -1;
  QString levelText;
  OnDialog([&](QWidget *dialog) {
    auto *slider = dialog->findChild<QSlider *>("FCompressionLevel");
    shown = slider->value();
    levelText = dialog->findChild<QLabel *>("lblCompressionLevelText")->text();
    // The slider is moved before Cancel, so a kept level proves Cancel drops the change.
    slider->setValue(1);
    dialog->findChild<QPushButton *>("btnCancel")->click();
  });
  plugin.ConfigDlg(nullptr);
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(levelText, QStringLiteral("Insane"));
  // Position 4 gives 5000.
  EXPECT_EQ(levelWritten(), 5000) << "Cancel keeps the level";

  OnDialog([&](QWidget *dialog) {
    dialog->findChild<QSlider *>("FCompressionLevel")->setValue(0);
    dialog->findChild<QPushButton *>("btnOK")->click();
  });
  plugin.ConfigDlg(nullptr);
  // Position 0 gives 1000, taken at once, before any unload.
  EXPECT_EQ(levelWritten(), 1000) << "OK takes the slider's position";

  QString page, macVersion;
  OnDialog([&](QWidget *dialog) {
    page = dialog->findChild<QTabWidget *>("pgcMain")->currentWidget()->objectName();
    macVersion = dialog->findChild<QLabel *>("FMacDLLVer")->text();
    dialog->findChild<QPushButton *>("btnCancel")->click();
  });
  plugin.AboutDlg(nullptr);
  EXPECT_EQ(page, QStringLiteral("tbsAbout"));
  EXPECT_EQ(macVersion, QStringLiteral("4.101")) << "the fake library's GetVersionNumber";

  // Unloading writes the changed level, replacing the stored 7 with 0.
  plugin.Unload();
  EXPECT_TRUE(ReadFile(TestSettingsFile()).contains("CompressionLevel=0"));
}

// Only a level the user changed in the dialog is written, when the plug-in is unloaded: loading
// makes neither the file nor its folder, and OK on the level already set changes nothing.
TEST_F(KplApeLibrary, WritesTheSettingsFileOnlyWhenTheUserChangedTheLevel) {
  const QString folder = QFileInfo(TestSettingsFile()).absolutePath();
  // Starting without the folder shows whether loading or pressing OK creates it.
  QDir(folder).removeRecursively();
  const auto pressOk = [](int position) {
    OnDialog([position](QWidget *dialog) {
      dialog->findChild<QSlider *>("FCompressionLevel")->setValue(position);
      dialog->findChild<QPushButton *>("btnOK")->click();
    });
  };
  {
    TKplApe plugin(Fake("ok"));
    ASSERT_TRUE(plugin.Loaded());
    pressOk(1); // the default, unchanged
    plugin.ConfigDlg(nullptr);
  }
  EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing changed, nothing made";

  {
    TKplApe plugin(Fake("ok"));
    ASSERT_TRUE(plugin.Loaded());
    pressOk(3);
    plugin.ConfigDlg(nullptr);
    EXPECT_FALSE(QFile::exists(TestSettingsFile())) << "written when the plug-in is unloaded";
  }
  // A file written from nothing has CRLF line ends and no spaces around '='.
  EXPECT_EQ(ReadFile(TestSettingsFile()), QByteArray("[System]\r\nCompressionLevel=3\r\n"));

  // A comment line and spaces around '=' test what rewriting keeps and what it normalises.
  const QByteArray stored = "; kept\r\n[System]\r\nCompressionLevel = 3\r\n";
  WriteFile(TestSettingsFile(), stored);
  {
    TKplApe plugin(Fake("ok"));
    ASSERT_TRUE(plugin.Loaded());
    pressOk(4);
    plugin.ConfigDlg(nullptr);
    // Back to the stored 3 still counts as a change, so the file is rewritten on unload.
    pressOk(3); // and back: the level is the stored one again
    plugin.ConfigDlg(nullptr);
  }
  // Changed and changed back: written, with the rest of the file kept.
  EXPECT_EQ(ReadFile(TestSettingsFile()),
            QByteArray("; kept\r\n[System]\r\nCompressionLevel=3\r\n"));
}

TEST_F(KplApeLibrary, RefusesToLoadWhenTheSettingsFolderCannotBeMade) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath("file");
  WriteFile(blocker, "not a directory");
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // A regular file in the path makes the settings folder impossible to create.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
  TKplApe plugin(Fake("ok"));
  // Restored at once, since TestConfigHome's setting must hold for the rest of the process.
  qputenv("XDG_CONFIG_HOME", saved);
  ASSERT_NE(plugin.Module, nullptr);
  EXPECT_EQ(plugin.AttachResult, 0);
}

// The library search path is fixed when a process starts, so these run in a helper process.
TEST_F(KplApeLibrary, FindsTheLibraryOnTheSystemSearchPathOnly) {
  QTemporaryDir dir;
  // The plug-in's folder holds only kplape.kpl, so libMAC.so can be found only through the search
  // path.
  ASSERT_TRUE(QDir(dir.path()).mkpath("plugin") && QDir(dir.path()).mkpath("lib"));
  const QString plugin = dir.filePath("plugin/kplape.kpl");
  ASSERT_TRUE(QFile::copy(TKplApe::BuiltPlugin(), plugin));
  // The codec library comes with its decompressor's module.
  for (const char *file : {"libMAC.so", "libMAC-decoder.so"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARROW_PLUGIN_DIR "/") + QLatin1String(file),
                            dir.filePath("lib/") + QLatin1String(file)));
  const QString file = QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape");

  auto run = [&](const QString &libraryPath, QString &output) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", TestConfigHome());
    // An empty path removes LD_LIBRARY_PATH, leaving only the system's default search.
    if (libraryPath.isEmpty())
      env.remove("LD_LIBRARY_PATH");
    else
      env.insert("LD_LIBRARY_PATH", libraryPath);
    probe.setProcessEnvironment(env);
    // Merged channels put the probe's error output into the text checked below.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(KPLAPE_PROBE), {plugin, file});
    EXPECT_TRUE(probe.waitForFinished(60000));
    output = QString::fromUtf8(probe.readAll());
    // A crash or timeout gives -1 instead of an exit code.
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
  };
  QString output;
  EXPECT_EQ(run(dir.filePath("lib"), output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("frames 156556 156556")) << output.toStdString();
  // Without the lib folder on the path, the probe exits 1 and reports attach 0.
  EXPECT_EQ(run(QString(), output), 1) << output.toStdString();
  EXPECT_TRUE(output.contains("attach 0")) << output.toStdString();
}

} // namespace
