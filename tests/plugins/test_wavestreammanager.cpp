// TWaveStreamManager and TWaveInputStream: scanning plug-in folders, the extension map, and
// opening input streams through real plug-ins, kplwav among them.
#include "plugins/wavestreammanager.h"

#include "messages/format.h"
#include "messages/str.h"
#include "plugin-wav/wavbuilder.h"
#include "plugins/testplugins.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>
#include <sys/stat.h>

using str::Format;

namespace {

class TFiles {
public:
  // Writes bytes under name into the temporary folder, which is removed with the TFiles object,
  // and returns the path even when writing failed; a failed write is only a non-fatal expectation.
  // For tp_good each byte is one frame, so the default ten bytes make a ten-frame file.
  QString Make(const QString &name, const QByteArray &bytes = "0123456789") {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }

private:
  QTemporaryDir dir_;
};

// A set makes the comparison independent of the order in which the scan met the folder's plug-ins.
std::set<QString> NamesOf(const TWaveStreamManager &m) {
  std::set<QString> names;
  for (int i = 0; i < m.Count(); ++i)
    names.insert(m.Items(i)->Name());
  return names;
}

// The extension map as "ext: name, name" lines.
QStringList MapOf(const TWaveStreamManager &m) {
  // The lines are sorted only at the end, so the order of names inside one line is kept;
  // FirstPluginOfAnExtensionWins relies on that order, e.g. ".tst: Test Good, Test Second".
  QStringList lines;
  for (const TWaveStreamExtension &e : m.Extensions()) {
    QStringList names;
    for (const TWaveStreamPI *pi : e.Plugins)
      names << pi->Name();
    lines << e.Extension + QStringLiteral(": ") + names.join(QStringLiteral(", "));
  }
  lines.sort();
  return lines;
}

} // namespace

// None of these three LoadPlugins calls may raise: a missing folder, an empty path and a regular
// file are all ignored. BindAll on the empty registry must not raise either.
TEST(TWaveStreamManager, NoFolderGivesAnEmptyRegistry) {
  TFiles files;
  const QString file = files.Make(QStringLiteral("a.tst"));
  TWaveStreamManager m;
  m.LoadPlugins(QStringLiteral("/nonexistent/quarrow/Plugin"));
  m.LoadPlugins(QString());
  m.LoadPlugins(file); // a file, not a folder
  EXPECT_EQ(m.Count(), 0);
  EXPECT_TRUE(m.Extensions().isEmpty());
  // With no plug-in for the extension, OpenInputStream answers null rather than raising.
  EXPECT_EQ(m.OpenInputStream(file), nullptr);
  m.BindAll();
}

// Of the mixed folder only tp_good and tp_case_twins stay: tp_no_getcaps exports no GetCaps,
// tp_no_period's only extension is "ape" without its period, tp_flags_zero's only type has flags
// 0x4, and tp_refuses returns 0 from its attach.
TEST(TWaveStreamManager, ScanSkipsEverythingThatIsNoUsablePlugin) {
  TEntryLog log;
  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  EXPECT_EQ(NamesOf(m),
            (std::set<QString>{QStringLiteral("Test Good"), QStringLiteral("Test Case Twins")}));
  for (int i = 0; i < m.Count(); ++i)
    EXPECT_TRUE(m.Items(i)->IsBound());
  // tp_good's ".Tst" joins ".tst", its refused index ".ref" is absent, and output-only ".tso" is
  // still listed; tp_case_twins' ".twn" and ".TWN" make one line naming the plug-in once.
  EXPECT_EQ(MapOf(m),
            QStringList({QStringLiteral(".tso: Test Good"), QStringLiteral(".tst: Test Good"),
                         QStringLiteral(".twn: Test Case Twins")}));
  // The plug-ins that were loaded and dropped are unloaded again.
  for (const char *name : {"tp_no_getcaps", "tp_no_period", "tp_flags_zero", "tp_refuses"})
    EXPECT_FALSE(IsMapped(TestPluginPath("mixed", name))) << name;
  EXPECT_TRUE(log.Lines().contains(QStringLiteral("Test Refuses detach")));

  const QString good = TestPluginPath("mixed", "tp_good");
  EXPECT_TRUE(m.IsLoaded(good));
  // IsLoaded compares paths with regard to case.
  EXPECT_FALSE(m.IsLoaded(good.toUpper()));
  EXPECT_FALSE(m.IsLoaded(TestPluginPath("mixed", "tp_no_period")));

  // Loading the folder again, however spelt, registers nothing new.
  m.LoadPlugins(TestPluginDir("mixed"));
  m.LoadPlugins(TestPluginDir("mixed") + QStringLiteral("//"));
  // Still two plug-ins and three map lines, so the folder with a trailing "//" counted as the same
  // folder.
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(MapOf(m).size(), 3);
}

TEST(TWaveStreamManager, OpensByExtensionWithoutRegardToCase) {
  TFiles files;
  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  for (const char *name : {"X.TST", "y.tst", "z.tSt"}) {
    const QString path = files.Make(QString::fromUtf8(name), "abcde");
    std::unique_ptr<TWaveInputStream> s = m.OpenInputStream(path);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->Plugin()->Name(), QStringLiteral("Test Good"));
    // tp_good's fixed format is 8-bit mono, so "abcde" is five one-byte frames; the Read at the
    // end answers 0, not -1.
    EXPECT_EQ(s->SampleCount, 5);
    EXPECT_EQ(+s->Format.blockAlign, 1);
    EXPECT_EQ(+s->Format.size, 18);
    char buffer[8] = {};
    EXPECT_EQ(s->Read(buffer, 8), 5);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("abcde"));
    EXPECT_EQ(s->Read(buffer, 8), 0);
  }
}

TEST(TWaveStreamManager, NoStreamWithoutFileExtensionOrReader) {
  TFiles files;
  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  // Each path must give null without raising: missing or unknown extension, an output-only type,
  // the extension only a dropped plug-in had, a file that does not exist, and a folder.
  const QString cases[] = {
      files.Make(QStringLiteral("noperiod")),  // no extension
      files.Make(QStringLiteral("a.unknown")), // nobody registered it
      files.Make(QStringLiteral("a.tso")),     // registered for output only
      files.Make(QStringLiteral("a.ape")),     // only the plug-in without the period had it
      files.Make(QStringLiteral("a.tst")) + QStringLiteral(".gone.tst"), // does not exist
      TestPluginDir("mixed")};                                           // a folder
  for (const QString &path : cases)
    EXPECT_EQ(m.OpenInputStream(path), nullptr) << path.toStdString();
}

// A FIFO without a writer would block a plug-in's open for ever and a device would feed it
// without end: neither name reaches a plug-in, linked or not, and the caller learns why.
TEST(TWaveStreamManager, NoPluginIsHandedAFifoOrADevice) {
  QTemporaryDir dir;
  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  const QString fifo = dir.filePath(QStringLiteral("pipe.tst"));
  // Both links end in ".tst", so by extension alone they would go to tp_good; the refusal has to
  // look through the link to what it points at, and the message names the path as given.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString linkToFifo = dir.filePath(QStringLiteral("image.tst"));
  const QString linkToZero = dir.filePath(QStringLiteral("zero.tst"));
  ASSERT_TRUE(QFile::link(fifo, linkToFifo));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), linkToZero));
  for (const QString &path : {fifo, linkToFifo, linkToZero})
    EXPECT_EQ(RaisedMessage([&] { m.OpenInputStream(path); }),
              Format(str::_err_s_WSInputNotRegular, {path}))
        << path.toStdString();
}

TEST(TWaveStreamManager, FirstPluginOfAnExtensionWins) {
  TFiles files;
  const QString file = files.Make(QStringLiteral("a.tst"));
  TPluginProbe good(TestPluginPath("mixed", "tp_good"));
  TPluginProbe second(TestPluginPath("second", "tp_second"));
  ASSERT_TRUE(good.Ok() && second.Ok());
  // The counters live in the libraries and earlier tests may already have raised them, so only the
  // change is checked.
  const int goodOpens = good.Count("opens"), secondOpens = second.Count("opens");

  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  m.LoadPlugins(TestPluginDir("second"));
  // tp_second registers ".TST", which joins ".tst" after Test Good because the mixed folder was
  // loaded first.
  EXPECT_TRUE(MapOf(m).contains(QStringLiteral(".tst: Test Good, Test Second")));
  EXPECT_TRUE(MapOf(m).contains(QStringLiteral(".sec: Test Second")));
  std::unique_ptr<TWaveInputStream> s = m.OpenInputStream(file);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Plugin()->Name(), QStringLiteral("Test Good"));
  EXPECT_EQ(good.Count("opens"), goodOpens + 1);
  EXPECT_EQ(second.Count("opens"), secondOpens);
}

TEST(TWaveStreamManager, FailureOfTheFirstIsNotRetriedOnTheNext) {
  TFiles files;
  const QString file = files.Make(QStringLiteral("a.tst"));
  TPluginProbe second(TestPluginPath("second", "tp_second"));
  ASSERT_TRUE(second.Ok());
  const int secondOpens = second.Count("opens");

  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("openfails"));
  m.LoadPlugins(TestPluginDir("second"));
  // The openfails plug-in comes first for ".tst" and its OpenStream returns null; the manager
  // raises at once instead of trying tp_second, whose open count stays the same.
  EXPECT_EQ(RaisedMessage([&] { m.OpenInputStream(file); }),
            Format(str::_err_s_WSInputFileError, {file}));
  EXPECT_EQ(second.Count("opens"), secondOpens);
  // The second plug-in still serves what only it registered.
  EXPECT_NE(m.OpenInputStream(files.Make(QStringLiteral("b.sec"))), nullptr);
}

TEST(TWaveStreamManager, BindFailureEndsTheScanAndEveryBindAll) {
  const QString dir = TestPluginDir("badbind");
  const QString noRead = TestPluginPath("badbind", "tp_no_read");
  const QString expected = Format(str::_err_s_WSInvalidPlugin, {noRead});
  // The scan meets the folder's entries in the order the file system lists them.
  const QStringList order =
      QDir(dir).entryList({QStringLiteral("*.kpl")}, QDir::Files, QDir::Unsorted);
  // The bind failure stops the scan, so tp_bystander is registered only when the unsorted listing
  // put it before tp_no_read; the count of plug-ins follows from that.
  const bool bystanderFirst = order.indexOf(QStringLiteral("tp_bystander.kpl")) <
                              order.indexOf(QStringLiteral("tp_no_read.kpl"));

  TWaveStreamManager m;
  EXPECT_EQ(RaisedMessage([&] { m.LoadPlugins(dir); }), expected);
  EXPECT_TRUE(m.IsLoaded(noRead)) << "registered, unbound";
  EXPECT_EQ(m.IsLoaded(TestPluginPath("badbind", "tp_bystander")), bystanderFirst);
  EXPECT_EQ(m.Count(), bystanderFirst ? 2 : 1);
  // The unbound plug-in stays registered, so each BindAll raises the same message again.
  EXPECT_EQ(RaisedMessage([&] { m.BindAll(); }), expected);
  EXPECT_EQ(RaisedMessage([&] { m.BindAll(); }), expected);

  TFiles files;
  const QString file = files.Make(QStringLiteral("a.nrd"));
  EXPECT_EQ(RaisedMessage([&] { m.OpenInputStream(file); }),
            Format(str::_err_s_WSInputFileError, {file}));
}

TEST(TWaveInputStream, NeedsAPlugin) {
  EXPECT_EQ(RaisedMessage([] { TWaveInputStream s(nullptr, QStringLiteral("a.tst")); }),
            str::_err_WSInvalidInputPlugin);
}

TEST(TWaveInputStream, StreamWhoseHandleIsClosedAlreadyDoesNothingMore) {
  TFiles files;
  const QString file = files.Make(QStringLiteral("a.tst"));
  TPluginProbe probe(TestPluginPath("mixed", "tp_good"));
  ASSERT_TRUE(probe.Ok());
  TWaveStreamManager m;
  m.LoadPlugins(TestPluginDir("mixed"));
  const int closes = probe.Count("closes");
  {
    std::unique_ptr<TWaveInputStream> s = m.OpenInputStream(file);
    ASSERT_NE(s, nullptr);
    // The handle is closed behind the stream's back, as if the plug-in had ended it.
    s->Plugin()->CloseHandle(s->Handle());
    EXPECT_EQ(probe.Count("closes"), closes + 1);
    char buffer[4];
    EXPECT_EQ(s->Read(buffer, 4), -1);
  }
  // The test plug-in counts a close only for a live handle, so the count stays one higher whatever
  // the stream's destructor does with the dead handle; "open streams" at 0 shows no record was
  // left.
  EXPECT_EQ(probe.Count("closes"), closes + 1);
  EXPECT_EQ(probe.Count("open streams"), 0);
}

TEST(TWaveStreamManager, ProgramPluginFolderHoldsKplwavForUpperCaseWav) {
  const QString kplwav = QStringLiteral(QUARROW_PLUGIN_DIR "/kplwav.kpl");
  ASSERT_TRUE(QFileInfo(kplwav).isFile());
  TWaveStreamManager m;
  m.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  ASSERT_TRUE(m.IsLoaded(kplwav));

  // The name crosses to the plug-in as UTF-8, whatever characters it has.
  TFiles files;
  // 300 frames of 4 bytes, matching the blockAlign of 2 channels at 16 bits.
  const QByteArray frames = FrameBytes(300, 4);
  for (const QString &name : {QStringLiteral("X.WAV"), QStringLiteral("ライブ 音源.WAV")}) {
    SCOPED_TRACE(name.toStdString());
    const QString file =
        files.Make(name, BuildWav({{"fmt ", FmtBody(1, 2, 44100, 16)}, {"data", frames}}));
    std::unique_ptr<TWaveInputStream> s = m.OpenInputStream(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Plugin()->Path(), kplwav);
    EXPECT_EQ(s->SampleCount, 300);
    EXPECT_EQ(+s->Format.channels, 2);
    EXPECT_EQ(+s->Format.samplesPerSec, 44100u);
    EXPECT_EQ(+s->Format.blockAlign, 4);
    QByteArray read(300 * 4, '\0');
    EXPECT_EQ(s->Read(read.data(), 128), 128);
    // After 128 frames only 300 - 128 = 172 are left, so asking for 1000 gives 172 and the next
    // Read gives 0.
    EXPECT_EQ(s->Read(read.data() + 128 * 4, 1000), 172);
    EXPECT_EQ(s->Read(read.data(), 1), 0);
    EXPECT_EQ(read, frames);
  }
}

TEST(TWaveStreamManager, ProgramPluginFolderIsPluginBesideTheExecutable) {
  int argc = 1;
  char name[] = "test_wavestreammanager";
  char *argv[] = {name, nullptr};
  // applicationDirPath needs a QCoreApplication, hence the made-up argument list.
  QCoreApplication app(argc, argv);
  EXPECT_EQ(TWaveStreamManager::ProgramPluginDirectory(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/Plugin"));
}
