// The main window without a run: the command line, dropping, the enabling table in the list
// states and checking entries by click.
#include "uitest.h"

#include "frontend/listingcheck.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreammanager.h"
#include "testwav.h"
#include "ui/actionbutton.h"
#include "ui/commandline.h"
#include "ui/dlgplugin.h"
#include "ui/droppanel.h"
#include "ui/formmain.h"
#include "ui/programicon.h"
#include "ui/stateimages.h"

#include <QAction>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Collects the text of each top-level entry in the list, in the tree's own order. The tests
// compare these lists whole, so they check the listing's sort order as well as its content.
QStringList Entries(const TFormMain &form) {
  QStringList texts;
  for (int i = 0; i < form.Tree.Count(); ++i)
    texts << form.Tree.Item(i)->Text();
  return texts;
}

// Each test gets a fresh temporary shelf of files and a new TFormMain built over system_. Tests
// that need an untouched window replace form_ partway through.
class FormMainTest : public ::testing::Test {
protected:
  // The widget application is made once for the whole suite, before any fixture builds a widget.
  static void SetUpTestSuite() { EnsureWidgetApplication(); }

  void SetUp() override {
    // If the temporary directory could not be made, the test stops here instead of writing files
    // into an invalid path.
    ASSERT_TRUE(root_.isValid());
    // A shelf of rips: Music/{Album,A,B}, a text file, and a tree elsewhere.
    WriteTextFile(Path("Music/Album/disc.cue"));
    WriteTextFile(Path("Music/A/x.cue"));
    // The upper-case ".CUE" under a subfolder checks two things. A directory listing recurses and
    // takes this extension, while /F refuses it.
    WriteTextFile(Path("Music/A/sub/y.CUE"));
    WriteTextFile(Path("Music/B/z.cue"));
    WriteTextFile(Path("Music/notes.txt"));
    WriteTextFile(Path("Other/C/w.cue"));
    // Empty holds only an empty subfolder, so a listing from it finds no cue sheet despite having
    // a child directory.
    QDir().mkpath(Path("Empty/sub"));
    // The window is built only after the files exist. TFormMain keeps system_ for the rest of its
    // life.
    form_ = std::make_unique<TFormMain>(system_);
  }

  // form_ is reset here, before the fixture's other members are destroyed. This way the window
  // goes while system_ and answers_ are still alive.
  void TearDown() override { form_.reset(); }

  // Resolves a path against the temporary root. For example, Path("Music/B") becomes
  // "<root>/Music/B".
  QString Path(const QString &rel) const { return root_.filePath(rel); }

  // Appends the store's --ini arguments after the test's own arguments. Every window started this
  // way therefore reads and writes the test's settings file.
  void Start(QStringList args) { form_->ProcessCommandLine(args + store_.IniArgs()); }

  // The guard holds the settings lock only until the closing brace, so the write is finished
  // before the next drop reads it.
  void SetHomeOnSingleDirDrag(bool on) {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().SetHomeOnSingleDirDrag = on;
  }

  // The root of the files written in SetUp; removed with the fixture.
  QTemporaryDir root_;
  TTestStore store_;
  TFakeSystemActions system_;
  // Collects the texts of the message boxes the window raises, so tests compare them instead of
  // clicking them away.
  TModalAnswerer answers_;
  std::unique_ptr<TFormMain> form_;
};

// Traced expectations. "/a" is lower-case, so AutoStart stays off, and "/Afoo" does not set it
// either. "/D:" with no path is skipped, "/D:one" is taken, and "/D:two" is ignored. "/PX" leaves
// Store unset, "/PU" sets 'U', and the later "/PR" is ignored.
TEST(WindowCommandLine, LettersAreCaseSensitiveAndTheFirstOfEachKindCounts) {
  const TWindowOptions o = ParseWindowCommandLine(
      {"/a", "/D:", "/D:one", "/D:two", "x", "", "/", "/F:f.cue", "/PX", "/PU", "/PR", "/Afoo"});
  EXPECT_FALSE(o.AutoStart);
  ASSERT_EQ(o.Sources.size(), 2);
  EXPECT_TRUE(o.Sources[0].IsDir);
  EXPECT_EQ(o.Sources[0].Path, "one");
  EXPECT_FALSE(o.Sources[1].IsDir);
  EXPECT_EQ(o.Sources[1].Path, "f.cue");
  EXPECT_EQ(o.Store, QChar(u'U'));
  EXPECT_TRUE(ParseWindowCommandLine({"/A"}).AutoStart);
  // With --ini given twice, the first file named is the one kept.
  EXPECT_EQ(ParseWindowCommandLine({"--ini", "a.ini", "--ini", "b.ini"}).IniFile, "a.ini");
}

// A settings file named with --ini is the store even before it exists: it is made empty and the
// settings closing saves land in it. What cannot be used is said, and still nothing goes to
// another store.
TEST_F(FormMainTest, IniFileThatDoesNotExistYetIsCreatedAndUsed) {
  // The parent folder exists but the file does not; the form is expected to create it empty.
  const QString ini = Path("conf/new.ini");
  QDir().mkpath(Path("conf"));
  form_->ProcessCommandLine({"--ini", ini});
  EXPECT_TRUE(QFileInfo(ini).isFile());
  EXPECT_EQ(Settings().SettingsPath, QFileInfo(ini).absoluteFilePath());
  EXPECT_FALSE(Settings().UseRegistry);
  // On failure, the messages that did appear are printed joined by " | ".
  EXPECT_TRUE(answers_.Messages.isEmpty()) << answers_.Messages.join(" | ").toStdString();
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath = QStringLiteral("/opt/lame-of-mine");
  }
  // close() must succeed, because the value written just above only reaches the file through the
  // closing save.
  ASSERT_TRUE(form_->close());
  QFile saved(ini);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("/opt/lame-of-mine"));

  // There are two refusals: a file whose folder is missing, and a path that is a directory. Each
  // expects its own formatted message naming the path.
  const struct {
    QString Path, Message;
  } refused[] = {
      {Path("no-such-dir/q.ini"),
       str::Format(str::_msg_s_IniDirMissing, {Path("no-such-dir/q.ini")})},
      {Path("Music"), str::Format(str::_msg_s_IniUnreadable, {Path("Music")})},
  };
  for (const auto &c : refused) {
    answers_.Messages.clear();
    // A new local window per case, so each --ini is processed from a fresh start.
    TFormMain form(system_);
    form.ProcessCommandLine({"--ini", c.Path});
    EXPECT_EQ(answers_.Messages.value(0), c.Message);
    // Even when refused, the named file stays the settings path, so nothing is saved to another
    // store.
    EXPECT_EQ(Settings().SettingsPath, QFileInfo(c.Path).absoluteFilePath());
    // Refusing must not create the missing folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(Path("no-such-dir")));
  }
}

TEST_F(FormMainTest, BuildsTheFormWithItsNamedControls) {
  // Controls are found by their object names. A missing one fails with its name printed.
  for (const char *name : {"pnlInfo", "ledHomeDir", "pnlControl", "pnlButtons", "pnlDropTarget",
                           "pnlMain", "FFileList", "chkShutdown", "StatusBar", "MainMenu"})
    EXPECT_NE(form_->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
  const QStringList buttons = {"btnSelectDir",   "btnExecute",  "btnClearList", "btnSelectAll",
                               "btnSelectClear", "btnLogClear", "btnLogSave",   "btnConfig",
                               "btnPlugin",      "btnExit"};
  // lastY starts at -1 so the first button's y, which is zero or more, passes. Every later button
  // must sit strictly lower than the one before. show() comes first so the layout has given the
  // buttons their geometry.
  int lastY = -1;
  form_->show();
  for (const QString &name : buttons) {
    auto *button = form_->findChild<TActionButton *>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    EXPECT_GT(button->y(), lastY) << "top to bottom: " << name.toStdString();
    lastY = button->y();
  }
  EXPECT_EQ(form_->windowTitle(), "quarrow");
  EXPECT_EQ(form_->minimumSize(), QSize(640, 480));
  EXPECT_EQ(form_->findChild<TActionButton *>("btnExecute")->text(), "開始(&E)");
  EXPECT_EQ(form_->actExit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
  EXPECT_EQ(form_->actExecute->statusTip(), "処理を開始する");
  EXPECT_EQ(form_->FFileList->indentation(), 32);
  EXPECT_FALSE(form_->FFileList->rootIsDecorated());

  // The status bar shows the hint of the control under the mouse.
  QTest::mouseMove(form_->pnlDropTarget);
  // The test sends the same status-tip event a hover would produce, carrying the panel's own tip.
  // The check therefore rests on the window passing that tip on to its status bar.
  QStatusTipEvent tip(form_->pnlDropTarget->statusTip());
  QApplication::sendEvent(form_->pnlDropTarget, &tip);
  EXPECT_EQ(form_->statusBar()->currentMessage(),
            "処理するCUEファイルまたはCUEファイルを含むディレクトリをここにドロップする");
}

// Worked order: "A/sub/y.CUE" comes before "A/x.cue" because 's' < 'x'. Both come before
// "Album/disc.cue" because '/' sorts below 'l'. notes.txt is not a cue sheet and is left out.
TEST_F(FormMainTest, DOptionListsTheTreeSortedWithTheDirectoryAsHome) {
  Start({"/D:" + Path("Music")});
  EXPECT_EQ(Entries(*form_), QStringList({"A/sub/y.CUE", "A/x.cue", "Album/disc.cue", "B/z.cue"}));
  EXPECT_EQ(form_->ledHomeDir->text(), Path("Music"));
  EXPECT_TRUE(answers_.Messages.isEmpty());
  EXPECT_FALSE(form_->Running()); // no /A: nothing starts
}

// One command-line case. Entries are the expected list texts, in order. Warnings are the expected
// message texts, in the order shown.
struct TOptionCase {
  const char *Name;
  QStringList Args; // "@" stands for the test's root directory
  QStringList Entries;
  QStringList Warnings;
};

TEST_F(FormMainTest, DAndFOptionRules) {
  const QString missingDir = Path("Missing");
  const QString upperCue = Path("Music/A/sub/y.CUE");
  // /D: on Music/B lists "z.cue" relative to B itself. /F: on Music/A/x.cue lists "A/x.cue" under
  // Music. Whichever usable option comes first decides. A missing /D: is warned about and the /F:
  // after it is still used. Lower-case /d and an empty "/D:" add nothing and raise no message.
  const QList<TOptionCase> cases = {
      {"upper-case .CUE refused",
       {"/F:@/Music/A/sub/y.CUE"},
       {},
       {str::Format(str::_err_s_NoOptF_File, {upperCue})}},
      {"missing /D, then /F wins",
       {"/D:@/Missing", "/F:@/Music/B/z.cue"},
       {"B/z.cue"},
       {str::Format(str::_err_s_NoOptD_Dir, {missingDir})}},
      {"valid /D first wins over /F", {"/D:@/Music/B", "/F:@/Music/A/x.cue"}, {"z.cue"}, {}},
      // /F lists the file as a drop does: under the folder above the album's.
      {"valid /F first wins over /D", {"/F:@/Music/A/x.cue", "/D:@/Music/B"}, {"A/x.cue"}, {}},
      {"second /D ignored", {"/D:@/Music/B", "/D:@/Music/A"}, {"z.cue"}, {}},
      {"/D: alone ignored silently", {"/D:", "/F:@/Music/B/z.cue"}, {"B/z.cue"}, {}},
      {"lower-case /d ignored", {"/d:@/Music/B"}, {}, {}},
      {"/D without cue sheets",
       {"/D:@/Empty"},
       {},
       {str::Format(str::_err_s_NoCueFileOnDOptDir, {Path("Empty")})}},
  };
  for (const TOptionCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // A new window per case, so no case sees the list or home left by the one before.
    form_ = std::make_unique<TFormMain>(system_);
    answers_.Messages.clear();
    QStringList args;
    // The loop takes a copy by value because replace() changes the string in place. For example,
    // "/D:@/Music/B" becomes "/D:<root>/Music/B".
    for (QString a : c.Args)
      args << a.replace(QLatin1String("@"), root_.path());
    Start(args);
    EXPECT_EQ(Entries(*form_), c.Entries);
    EXPECT_EQ(answers_.Messages, c.Warnings);
  }
}

// Paths without an option, as the desktop's "Open with" passes them (absolute paths start with
// "/" too), are listed as dropping them lists them; the options keep their forms.
TEST_F(FormMainTest, PlainArgumentsAreListedAsADrop) {
  // Anything that is not one of the options is a path. So "/Dx" and "/PUx" are kept as paths, ""
  // is dropped, and the value after --ini is not a path. "/D:" is empty, so the only source is
  // f.cue.
  const TWindowOptions o = ParseWindowCommandLine(
      {"/home/u/a.cue", "/A", "rel/b.cue", "/D:", "/Dx", "/PUx", "/F:f.cue", "", "--ini", "i.ini"});
  EXPECT_TRUE(o.AutoStart);
  EXPECT_EQ(o.Paths, QStringList({"/home/u/a.cue", "rel/b.cue", "/Dx", "/PUx"}));
  ASSERT_EQ(o.Sources.size(), 1);
  EXPECT_EQ(o.IniFile, "i.ini");

  // The home becomes Music: it is above disc.cue's album folder and holds B. notes.txt is not
  // listed and raises no message box.
  Start({Path("Music/Album/disc.cue"), Path("Music/B"), Path("Music/notes.txt")});
  EXPECT_EQ(Entries(*form_), QStringList({"Album/disc.cue", "B/z.cue"}));
  EXPECT_EQ(form_->ledHomeDir->text(), Path("Music"));
  EXPECT_TRUE(answers_.Messages.isEmpty());

  // A usable /D or /F comes first; the paths are not listed then.
  form_ = std::make_unique<TFormMain>(system_);
  // The usable /D: on Music/B wins over the plain path before it. The home is B, so the one entry
  // reads "z.cue".
  Start({Path("Music/Album/disc.cue"), "/D:" + Path("Music/B")});
  EXPECT_EQ(Entries(*form_), QStringList({"z.cue"}));
}

// Space on the selected cue sheet checks and unchecks it as a click does, and only while the
// list is no log.
TEST_F(FormMainTest, SpaceTogglesTheSelectedCueSheet) {
  Start({"/D:" + Path("Music")});
  form_->show();
  form_->FFileList->setFocus();
  // Row 1 is "A/x.cue", the second entry in the sorted listing.
  form_->FFileList->setCurrentIndex(form_->FFileList->model()->index(1, 0));
  QTest::keyClick(form_->FFileList, Qt::Key_Space);
  EXPECT_EQ(form_->Tree.Item(1)->StateIndex(), LogImageUnchecked);
  EXPECT_EQ(form_->Tree.Item(0)->StateIndex(), LogImageChecked);
  QTest::keyClick(form_->FFileList, Qt::Key_Space);
  EXPECT_EQ(form_->Tree.Item(1)->StateIndex(), LogImageChecked);
  // Setting LogPresent directly puts the list in its log state, where the third Space must leave
  // the entry checked.
  form_->Tree.LogPresent = true;
  QTest::keyClick(form_->FFileList, Qt::Key_Space);
  EXPECT_EQ(form_->Tree.Item(1)->StateIndex(), LogImageChecked);
}

// "ログを保存" says why it is off when no log folder is set, and after saving the status bar
// names the file.
TEST_F(FormMainTest, LogSaveHintAndTheSavedFile) {
  Start({"/D:" + Path("Music")});
  form_->Tree.LogPresent = true;
  // The expected file name below is "log" followed by EndTime's digits, from year down to second.
  form_->Tree.EndTime = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5));
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogDirName.clear();
  }
  // The test recomputes enabling by hand after each settings change before reading the action and
  // its tooltip.
  form_->UpdateActions();
  auto *button = form_->findChild<TActionButton *>("btnLogSave");
  EXPECT_FALSE(form_->actLogSave->isEnabled());
  EXPECT_TRUE(
      button->toolTip().contains(QStringLiteral("ログの保存先ディレクトリが設定されていない")))
      << button->toolTip().toStdString();
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogDirName = Path("Other");
  }
  form_->UpdateActions();
  EXPECT_TRUE(form_->actLogSave->isEnabled());
  EXPECT_EQ(button->toolTip(), "ログをファイルに保存する");
  form_->actLogSave->trigger();
  const QString file = QDir(Path("Other")).filePath("log20261213093005.xml");
  EXPECT_TRUE(QFileInfo(file).isFile());
  EXPECT_EQ(form_->statusBar()->currentMessage(), "ログを保存した : " + file);
}

// Every window carries the program's icon.
TEST_F(FormMainTest, EveryWindowCarriesTheProgramIcon) {
  // QIcon has no equality of its own, so icons are compared as the 32-pixel images they render.
  const QImage icon = ProgramIcon().pixmap(32).toImage();
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(form_->windowIcon().pixmap(32).toImage(), icon);
  EXPECT_EQ(QApplication::windowIcon().pixmap(32).toImage(), icon);
  // The plug-in dialog is built with the main window as its parent and must still show the same
  // icon.
  TDlgPluginInfo plugins(form_->WaveStreamManager(), form_.get());
  EXPECT_EQ(plugins.windowIcon().pixmap(32).toImage(), icon);
}

TEST_F(FormMainTest, AOptionWithAnEmptyListDoesNothing) {
  Start({"/A", "/a"});
  // Events are processed so that any queued start would have happened before Running() is read.
  QApplication::processEvents();
  EXPECT_TRUE(Entries(*form_).isEmpty());
  EXPECT_FALSE(form_->Running());
  EXPECT_TRUE(answers_.Messages.isEmpty());
}

// One drop case. Home is compared as an absolute path under the root. NotTaken lists, in order,
// what the status bar must name.
struct TDropCase {
  const char *Name;
  QStringList Dropped; // relative to the test's root
  bool SingleDirHome;
  QString Home; // relative to the root; empty: no home
  QStringList Entries;
  QStringList NotTaken; // relative to the root, as the status bar names them
};

TEST_F(FormMainTest, DropRules) {
  // In "outside the home", the home comes from Music/B, so Other/C, which is not under Music, is
  // refused. In the cases that list nothing, the home stays at the Other set before the drop.
  const QList<TDropCase> cases = {
      {"a file: home is the directory above its own",
       {"Music/Album/disc.cue"},
       false,
       "Music",
       {"Album/disc.cue"},
       {}},
      {"two directories",
       {"Music/A", "Music/B"},
       false,
       "Music",
       {"A/sub/y.CUE", "A/x.cue", "B/z.cue"},
       {}},
      {"a directory outside the home is skipped",
       {"Music/B", "Other/C"},
       false,
       "Music",
       {"B/z.cue"},
       {"Other/C"}},
      {"one directory with SetHomeOnSingleDirDrag",
       {"Music/A"},
       true,
       "Music/A",
       {"sub/y.CUE", "x.cue"},
       {}},
      {"one directory without it", {"Music/A"}, false, "Music", {"A/sub/y.CUE", "A/x.cue"}, {}},
      // The cue sheet dropped and found again in the home directory is listed once.
      {"the home directory itself",
       {"Music/Album/disc.cue", "Music"},
       false,
       "Music",
       {"A/sub/y.CUE", "A/x.cue", "Album/disc.cue", "B/z.cue"},
       {}},
      // A drop that lists nothing keeps the list and the home it found.
      {"a text file is skipped", {"Music/notes.txt"}, false, "Other", {}, {"Music/notes.txt"}},
      {"a text file first, then a cue file",
       {"Music/notes.txt", "Music/B/z.cue"},
       false,
       "Music",
       {"B/z.cue"},
       {"Music/notes.txt"}},
      {"a path that does not exist", {"Music/none.cue"}, false, "Other", {}, {"Music/none.cue"}},
      {"a folder without cue sheets", {"Empty"}, false, "Other", {}, {"Empty"}},
  };
  for (const TDropCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Written before each drop, because one case needs it on and the others need it off.
    SetHomeOnSingleDirDrag(c.SingleDirHome);
    // Each case starts from an empty list under the home Other.
    form_->Tree.Clear();
    form_->ledHomeDir->setText(Path("Other"));
    QStringList paths;
    for (const QString &rel : c.Dropped)
      paths << Path(rel);
    // A known message is put in first, so an empty status afterwards proves the drop cleared it.
    form_->statusBar()->showMessage(QStringLiteral("before"));
    form_->HandleDrop(paths);
    EXPECT_EQ(form_->ledHomeDir->text(), c.Home.isEmpty() ? QString() : Path(c.Home));
    EXPECT_EQ(Entries(*form_), c.Entries);
    EXPECT_FALSE(form_->Tree.LogPresent);
    QStringList named;
    for (const QString &rel : c.NotTaken)
      named << Path(rel);
    // Refused paths are joined with '、' after the fixed prefix. When nothing is refused, the
    // status bar must be empty.
    EXPECT_EQ(form_->statusBar()->currentMessage(),
              named.isEmpty() ? QString()
                              : QStringLiteral("一覧に入れなかったもの : ") + named.join(u'、'));
  }
  // Put back because Settings() is shared, so the value would otherwise reach later tests.
  SetHomeOnSingleDirDrag(false);
}

// A picture dropped on a finished run's log by mistake changes nothing but the status bar.
TEST_F(FormMainTest, ADropThatListsNothingKeepsTheListAndItsLog) {
  Start({"/D:" + Path("Music/B")});
  WriteTextFile(Path("Music/cover.jpg"));
  form_->Tree.LogPresent = true;
  // One log line under the only entry, so its child count can show the log survived the drop.
  form_->Tree.AddLog(form_->Tree.Item(0), 1, 0, QStringLiteral("line"));
  const QString home = form_->ledHomeDir->text();
  form_->HandleDrop({Path("Music/cover.jpg")});
  EXPECT_EQ(Entries(*form_), QStringList({"z.cue"}));
  EXPECT_TRUE(form_->Tree.LogPresent);
  EXPECT_EQ(form_->Tree.Item(0)->Count(), 1);
  EXPECT_EQ(form_->ledHomeDir->text(), home);
  EXPECT_EQ(form_->statusBar()->currentMessage(),
            QStringLiteral("一覧に入れなかったもの : ") + Path("Music/cover.jpg"));
}

// A FLAC image with its own sheet, dropped alone: listed as the .cue file beside it that names it
// (as a folder lists it), or as the image when no .cue file names it.
TEST_F(FormMainTest, ADroppedImageIsListedAsTheCueFileBesideItThatNamesIt) {
  const QString album = Path("Shelf/Album");
  QDir().mkpath(album);
  ASSERT_TRUE(testsupport::WriteTestWav(Path("source.wav"), 44100));
  // The sheet names image.flac. The same text is embedded in the image and written beside it as
  // a.cue.
  const QByteArray sheet = "FILE \"image.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(Path("inside.sheet"), sheet));
  QProcess flac;
  // Needs the flac program on the path. Its CUESHEET tag is filled from inside.sheet so the image
  // carries its own sheet.
  flac.start(QStringLiteral("flac"),
             {"-s", "-f", "--tag-from-file=CUESHEET=" + Path("inside.sheet"), Path("source.wav"),
              "-o", album + "/image.flac"});
  // Waits up to 60000 ms for flac. A non-zero exit code prints flac's error output.
  ASSERT_TRUE(flac.waitForFinished(60000));
  ASSERT_EQ(flac.exitCode(), 0) << flac.readAllStandardError().toStdString();
  ASSERT_TRUE(testsupport::WriteFileBytes(album + "/a.cue", sheet));

  form_->HandleDrop({album + "/image.flac"});
  EXPECT_EQ(Entries(*form_), QStringList({"Album/a.cue"}));
  // The home is Shelf, the folder above the album, as with a dropped cue file.
  EXPECT_EQ(form_->ledHomeDir->text(), Path("Shelf"));
  // With a.cue gone, the same drop must list the image itself.
  ASSERT_TRUE(QFile::remove(album + "/a.cue"));
  form_->HandleDrop({album + "/image.flac"});
  EXPECT_EQ(Entries(*form_), QStringList({"Album/image.flac"}));
}

// A listed sheet that a run would fail on is flagged as soon as it is read, off the window's
// thread: its check box carries a warning and its row's hint says why; a good one shows none.
TEST_F(FormMainTest, ListedSheetsARunWouldFailOnAreFlagged) {
  // Plug-ins are loaded before anything is listed, so the check that runs on each listed sheet has
  // them.
  form_->WaveStreamManager().LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  ASSERT_TRUE(testsupport::WriteTestWav(Path("Shelf/Good/a.wav"), 44100));
  const QByteArray track = "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  ASSERT_TRUE(
      testsupport::WriteFileBytes(Path("Shelf/Good/a.cue"), "FILE \"a.wav\" WAVE\n" + track));
  ASSERT_TRUE(
      testsupport::WriteFileBytes(Path("Shelf/Gone/b.cue"), "FILE \"b.wav\" WAVE\n" + track));
  // Gone/b.cue names b.wav, which does not exist; Good/a.cue names a real WAV.
  form_->HandleDrop({Path("Shelf/Good"), Path("Shelf/Gone")});
  // "Gone" sorts before "Good", so row 0 is the faulty sheet.
  ASSERT_EQ(Entries(*form_), QStringList({"Gone/b.cue", "Good/a.cue"}));
  // Polls in 100 ms steps, up to 600 times (60 s), until the listing check reports idle.
  for (int waited = 0; waited < 600 && !form_->ListingCheck().Idle(); ++waited)
    QTest::qWait(100);
  ASSERT_TRUE(form_->ListingCheck().Idle());
  // Processes events so the results posted back to the window's thread are applied before the rows
  // are read.
  QCoreApplication::processEvents();

  const QAbstractItemModel &model = *form_->FFileList->model();
  // The expected tooltip has two lines: the generic invalid-header text, then the missing file's
  // message naming b.wav.
  const QString problem =
      str::_err_CueFileInvalidHeaderInfo + u'\n' + str::Format(str::_err_s_NoCUEFile, {"b.wav"});
  EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), problem);
  EXPECT_EQ(DisplayedImage(*form_->Tree.Item(0)), ListImageCheckedProblem);
  EXPECT_FALSE(model.index(1, 0).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(DisplayedImage(*form_->Tree.Item(1)), LogImageChecked);
  // Unchecked, it keeps its flag.
  form_->Tree.SetStateIndex(form_->Tree.Item(0), LogImageUnchecked);
  EXPECT_EQ(DisplayedImage(*form_->Tree.Item(0)), ListImageUncheckedProblem);
  // Mended and listed again, it is read again.
  ASSERT_TRUE(QFile::copy(Path("Shelf/Good/a.wav"), Path("Shelf/Gone/b.wav")));
  form_->HandleDrop({Path("Shelf/Gone")});
  for (int waited = 0; waited < 600 && !form_->ListingCheck().Idle(); ++waited)
    QTest::qWait(100);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form_->Tree.Item(0)->Problem().isEmpty());
}

TEST_F(FormMainTest, DroppingOnThePanelTakesLocalUrls) {
  Start({});
  form_->show();
  QMimeData data;
  // One local directory and one web URL. Only the local one is expected to be listed.
  data.setUrls(
      {QUrl::fromLocalFile(Path("Music/B")), QUrl(QStringLiteral("https://example.org/x.cue"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The enter event must be accepted, or a real drag would never reach the drop.
  QApplication::sendEvent(form_->pnlDropTarget, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_->pnlDropTarget, &drop);
  EXPECT_EQ(Entries(*form_), QStringList({"B/z.cue"}));
  EXPECT_EQ(form_->ledHomeDir->text(), Path("Music"));
}

// EnabledActions gives the names of the enabled actions in the order compared here.
TEST_F(FormMainTest, EnablingInTheEmptyAndListStates) {
  Start({});
  const QStringList idle = {"actSelectDir", "actConfig", "actPlugin", "actExit"};
  EXPECT_EQ(EnabledActions(*form_), idle);
  EXPECT_TRUE(form_->pnlDropTarget->acceptDrops());

  form_->HandleDrop({Path("Music/B")});
  EXPECT_EQ(EnabledActions(*form_),
            QStringList({"actSelectDir", "actExecute", "actClearList", "actSelectAll",
                         "actSelectClear", "actConfig", "actPlugin", "actExit"}));

  // Clearing the list also empties the home, and enabling goes back to the idle set.
  form_->actClearList->trigger();
  EXPECT_TRUE(Entries(*form_).isEmpty());
  EXPECT_TRUE(form_->ledHomeDir->text().isEmpty());
  EXPECT_EQ(EnabledActions(*form_), idle);
}

TEST_F(FormMainTest, ClicksAndSelectActionsCheckEntriesWhileNoLogIsPresent) {
  Start({"/D:" + Path("Music")});
  // The size keeps all four rows visible, so each row's rect has a centre that can be clicked.
  form_->resize(800, 600);
  form_->show();
  QTreeView *view = form_->FFileList;
  auto clickRow = [&](int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // Clicks the centre of the row's first column, where a click toggles the entry's check.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  };
  clickRow(1);
  EXPECT_EQ(form_->Tree.Item(1)->StateIndex(), LogImageUnchecked);
  EXPECT_EQ(form_->Tree.Item(0)->StateIndex(), LogImageChecked);
  clickRow(1);
  EXPECT_EQ(form_->Tree.Item(1)->StateIndex(), LogImageChecked);
  form_->actSelectClear->trigger();
  for (int i = 0; i < form_->Tree.Count(); ++i)
    EXPECT_EQ(form_->Tree.Item(i)->StateIndex(), LogImageUnchecked);
  // A start with nothing checked is refused with its message.
  {
    // LamePath is set so that the refusal expected is the one for no checked entry.
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath = QStringLiteral("/usr/bin/lame");
  }
  form_->actExecute->trigger();
  EXPECT_EQ(answers_.Messages, QStringList({str::_err_MakeNoFile}));
  EXPECT_FALSE(form_->Running());
  form_->actSelectAll->trigger();
  // Item 3 is the last of the four, so select-all reached the end of the list.
  EXPECT_EQ(form_->Tree.Item(3)->StateIndex(), LogImageChecked);

  // While a log is present, neither clicks nor the select actions change anything.
  form_->Tree.LogPresent = true;
  // A log line and the log flag put the list in its log state. UpdateActions then disables the
  // select actions.
  form_->Tree.AddLog(form_->Tree.Item(0), 1, 0, QStringLiteral("line"));
  form_->UpdateActions();
  clickRow(0);
  form_->actSelectClear->trigger();
  // Neither the click on row 0 nor the triggered clear changed the checked state.
  EXPECT_EQ(form_->Tree.Item(0)->StateIndex(), LogImageChecked);
  EXPECT_FALSE(form_->actSelectClear->isEnabled());
}

TEST_F(FormMainTest, StartChecksInOrder) {
  Start({"/D:" + Path("Music/B")});
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath.clear();
  }
  // Each trigger meets one refusal, in order: no lame path, a lame path that is not a program, and
  // then a cancelled output chooser.
  form_->actExecute->trigger();
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath = Path("Music/notes.txt"); // not a program
  }
  form_->actExecute->trigger();
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath = QStringLiteral("/usr/bin/lame");
    Settings().OutputHomeDirSelection = 2; // ask: the chooser is cancelled
  }
  // ChooseFolder is replaced so no real dialog opens. Its empty return value is what a cancel
  // gives.
  form_->ChooseFolder = [](const QString &caption, const QString &) {
    EXPECT_EQ(caption, str::_txt_OutputHomeDirSel);
    return QString();
  };
  form_->actExecute->trigger();
  // One message per trigger, in the order the checks run.
  EXPECT_EQ(answers_.Messages,
            QStringList({str::_err_NoLamePath,
                         str::Format(str::_msg_s_CliLameNotFound, {Path("Music/notes.txt")}),
                         str::_err_OutputHomeDirEmpty}));
  EXPECT_FALSE(form_->Running());
  // No refused start leaves a log behind.
  EXPECT_FALSE(form_->Tree.LogPresent);
}

TEST_F(FormMainTest, SelectDirListsTheChosenDirectory) {
  Start({});
  QString asked;
  // Records the caption and returns Music/A as if the user had chosen it. The entries then read
  // relative to A.
  form_->ChooseFolder = [&](const QString &caption, const QString &) {
    asked = caption;
    return Path("Music/A");
  };
  form_->actSelectDir->trigger();
  EXPECT_EQ(asked, "入力Homeディレクトリの選択");
  EXPECT_EQ(Entries(*form_), QStringList({"sub/y.CUE", "x.cue"}));
  EXPECT_EQ(form_->ledHomeDir->text(), Path("Music/A"));

  // A folder without cue sheets empties the list and warns with the same message /D: gives.
  form_->ChooseFolder = [&](const QString &, const QString &) { return Path("Empty"); };
  form_->actSelectDir->trigger();
  EXPECT_TRUE(Entries(*form_).isEmpty());
  EXPECT_EQ(answers_.Messages,
            QStringList({str::Format(str::_err_s_NoCueFileOnDOptDir, {Path("Empty")})}));
}

} // namespace
