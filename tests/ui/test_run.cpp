// A run of the example album started by clicking btnExecute, with the real lame and the real
// WAV plug-in: the log tree grows in order, the progress window lists the tracks and moves its
// bars, a break during track 2 ends the run, the log is saved as XML, and the beep and the
// shutdown question come after the end. Settings changed in the dialog the window opens survive a
// restart of the window and reach lame.
#include "uitest.h"

#include "examplework.h"

#include "log/logfile.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreammanager.h"
#include "ui/actionbutton.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/prompts.h"
#include "ui/dlgcueinfo.h"
#include "ui/droppanel.h"
#include "ui/formmain.h"
#include "ui/formreceiver.h"
#include "ui/programicon.h"
#include "ui/quitsignals.h"
#include "ui/stateimages.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

QStringList ChildTexts(const TLogNode *node) {
  QStringList texts;
  for (int i = 0; i < node->Count(); ++i)
    texts << node->Item(i)->Text();
  return texts;
}

// What the test saw of the progress window and of the window while the run went on.
struct TSeen {
  QStringList Rows;
  QStringList RowTimes;
  QString Title, Performer, File, Format;
  int MaxCurrent = 0, MaxWhole = 0;
  QList<int> SelectedRows;
  QStringList RunningActions;
  bool DropsAcceptedWhileRunning = true;
  bool CloseRefused = false;
  bool Broke = false;
};

class RunTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const QString album = dir_.filePath(QStringLiteral("in/album"));
    QDir().mkpath(album);
    for (const char *name : {"album.cue", "album.wav"})
      ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(QUARROW_EXAMPLE_DIR)).filePath(name),
                              QDir(album).filePath(name)));
    QDir().mkpath(dir_.filePath(QStringLiteral("out")));
    QDir().mkpath(dir_.filePath(QStringLiteral("logs")));
  }

  // The window lists what arg gives (/D: or /F:) over the test's store, with the plug-ins loaded
  // and the run's settings made.
  void Open(TFormMain &form, const QString &arg) {
    form.WaveStreamManager().LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    form.ProcessCommandLine(QStringList{arg} + store_.IniArgs());
    Configure();
  }

  void Configure() {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LamePath = QStringLiteral("/usr/bin/lame");
    // The break test follows one track after the other.
    Settings().ParallelTracks = 1;
    Settings().OutputHomeDirSelection = 1;
    Settings().OutputHomeDirName = dir_.filePath(QStringLiteral("out"));
    Settings().LogDirName = dir_.filePath(QStringLiteral("logs"));
    Settings().LogAutoSave = true;
    Settings().LogAutoExpand = true;
    Settings().CSLeft = Settings().CSTop = Settings().CSWidth = Settings().CSHeight = -1;
  }

  // Watches the progress window from the moment it opens; breaks when track 2 is selected.
  void Watch(TFormMain &form, TSeen &seen, bool breakOnTrack2) {
    auto *timer = new QTimer(&form);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, &seen, timer, breakOnTrack2] {
      TDlgCueInfo *dialog = form.Receiver().ProgressDialog();
      if (dialog == nullptr || dialog->property("watched").toBool())
        return;
      dialog->setProperty("watched", true);
      timer->stop();
      seen.Title = dialog->ledTitle->text();
      seen.Performer = dialog->ledPerformer->text();
      seen.File = dialog->ledFile->text();
      seen.Format = dialog->ledFormat->text();
      for (int r = 0; r < dialog->lvwTrack->rowCount(); ++r) {
        seen.Rows << dialog->lvwTrack->item(r, 0)->text() + " " +
                         dialog->lvwTrack->item(r, 1)->text();
        seen.RowTimes << dialog->lvwTrack->item(r, 3)->text() + " " +
                             dialog->lvwTrack->item(r, 4)->text() + " " +
                             dialog->lvwTrack->item(r, 5)->text();
      }
      seen.RunningActions = EnabledActions(form);
      seen.DropsAcceptedWhileRunning = form.pnlDropTarget->acceptDrops();
      seen.CloseRefused = !form.close();
      QObject::connect(dialog->prbWhole, &QProgressBar::valueChanged, dialog, [&seen, dialog] {
        seen.MaxCurrent = std::max(seen.MaxCurrent, dialog->prbCurrent->value());
        seen.MaxWhole = std::max(seen.MaxWhole, dialog->prbWhole->value());
      });
      QObject::connect(dialog->lvwTrack, &QTableWidget::itemSelectionChanged, dialog,
                       [&form, &seen, dialog, breakOnTrack2] {
                         const int row = dialog->lvwTrack->currentRow();
                         seen.SelectedRows << row;
                         if (breakOnTrack2 && row == 1 && !seen.Broke) {
                           seen.Broke = true;
                           // The start button is the break button during a run.
                           QTest::mouseClick(form.btnExecute, Qt::LeftButton);
                         }
                       });
    });
    timer->start();
  }

  // Triggers actConfig; while the settings dialog is open, runs the script on it and clicks the
  // button it returns. Whether the script ran.
  static bool InConfigDialog(TFormMain &form,
                             const std::function<QPushButton *(TDlgConfig &)> &script) {
    bool ran = false;
    QTimer::singleShot(0, &form, [&] {
      TDlgConfig *dialog = nullptr;
      WaitUntil(
          [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->objectName() == QStringLiteral("TDlgConfig"))
              dialog = dynamic_cast<TDlgConfig *>(modal);
            return dialog != nullptr;
          },
          10000);
      if (dialog == nullptr)
        return;
      QPushButton *button = script(*dialog);
      ran = true;
      QTest::mouseClick(button, Qt::LeftButton);
    });
    form.actConfig->trigger();
    return ran;
  }

  QTemporaryDir dir_;
  TTestStore store_;
  TFakeSystemActions system_;
  TModalAnswerer answers_;
};

TEST_F(RunTest, ClickedRunWithABreakDuringTrack2) {
  TFormMain form(system_);
  Open(form, "/D:" + dir_.filePath(QStringLiteral("in")));
  form.UpdateActions();
  form.show();
  form.chkShutdown->setChecked(true);
  answers_.ShutdownAnswer = true;

  TSeen seen;
  Watch(form, seen, true);
  bool completeAtBeep = false;
  system_.OnBeep = [&] {
    completeAtBeep = !form.Running() && form.Tree.Item(0)->StateIndex() == FileStateConverted &&
                     answers_.ShutdownQuestions == 0;
  };
  ASSERT_EQ(form.btnExecute->Action(), form.actExecute);
  QTest::mouseClick(form.btnExecute, Qt::LeftButton);
  EXPECT_EQ(form.btnExecute->Action(), form.actBreak);
  ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !system_.Calls.isEmpty(); }));
  ASSERT_TRUE(WaitUntil([&] { return system_.Calls.size() >= 3; }, 5000));

  // While running: only the break, no drops, no closing.
  EXPECT_EQ(seen.RunningActions, QStringList({"actBreak"}));
  EXPECT_FALSE(seen.DropsAcceptedWhileRunning);
  EXPECT_TRUE(seen.CloseRefused);
  EXPECT_TRUE(answers_.Messages.contains(str::_err_cant_close));

  // The progress window listed the four tracks, highlighted 1 then 2 and moved its bars.
  EXPECT_EQ(seen.Title, "見本のアルバム");
  EXPECT_EQ(seen.Performer, "架空の楽団");
  EXPECT_EQ(seen.File, "album.wav");
  EXPECT_EQ(seen.Format, "44100 Hz / 16 bit / 2 ch");
  EXPECT_EQ(seen.Rows, QStringList({"01 夜明けの音", "02 川の流れ", "03 風の歌", "04 星空の下で"}));
  EXPECT_EQ(seen.RowTimes.value(1), "00:07:00 00:09:00 00:06:00");
  // Track 2 was highlighted (the break came then) and no later track.
  EXPECT_TRUE(seen.SelectedRows.contains(1));
  EXPECT_FALSE(seen.SelectedRows.contains(2));
  EXPECT_GT(seen.MaxCurrent, 0);
  EXPECT_GT(seen.MaxWhole, 0);
  EXPECT_EQ(form.Receiver().ProgressDialog(), nullptr);

  // The tree: the entry converted, track 1 made, track 2 broken, tracks 3 and 4 never started.
  ASSERT_EQ(form.Tree.Count(), 1);
  const TLogNode *entry = form.Tree.Item(0);
  EXPECT_EQ(entry->Text(), "album/album.cue");
  EXPECT_EQ(entry->StateIndex(), FileStateConverted);
  const QStringList tracks = ChildTexts(entry);
  ASSERT_EQ(tracks.size(), 3) << tracks.join(" | ").toStdString();
  EXPECT_EQ(tracks[0], "Cueファイル情報");
  EXPECT_TRUE(tracks[1].startsWith("トラック 01 : ")) << tracks[1].toStdString();
  EXPECT_TRUE(tracks[2].startsWith("トラック 02 : "));
  EXPECT_EQ(entry->Item(1)->StateIndex(), TrackStateSucceeded);
  EXPECT_EQ(entry->Item(2)->StateIndex(), TrackStateBroken); // neither made nor failed

  auto startsInOrder = [](const QStringList &lines, const QStringList &prefixes) {
    int at = 0;
    for (const QString &line : lines)
      if (at < prefixes.size() && line.startsWith(prefixes[at]))
        ++at;
    return at == prefixes.size();
  };
  const QStringList info = ChildTexts(entry->Item(0));
  EXPECT_TRUE(
      startsInOrder(info, {"処理開始 : ", "出力先ホームディレクトリ : ", "出力先ディレクトリ名 : ",
                           "入力音声ファイル名 : album.wav", "処理終了 : "}))
      << info.join(" | ").toStdString();
  const QStringList track1 = ChildTexts(entry->Item(1));
  EXPECT_TRUE(
      startsInOrder(track1, {"処理開始 : ", "出力ファイル名 : ", "ID3タグ作成(", "処理終了 : "}))
      << track1.join(" | ").toStdString();
  const QStringList track2 = ChildTexts(entry->Item(2));
  EXPECT_TRUE(startsInOrder(track2, {"処理開始 : ", "出力ファイル名 : ", str::_log_Breaked}))
      << track2.join(" | ").toStdString();
  // LogAutoExpand opened the track nodes as their lines arrived.
  const QModelIndex track1Index =
      form.FFileList->model()->index(1, 0, form.FFileList->model()->index(0, 0));
  EXPECT_TRUE(form.FFileList->isExpanded(track1Index));

  // One MP3 file was made, for track 1.
  QStringList mp3s;
  QDirIterator it(dir_.filePath(QStringLiteral("out")), {"*.mp3"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    mp3s << QFileInfo(it.next()).fileName();
  EXPECT_EQ(mp3s.size(), 1) << mp3s.join(" | ").toStdString();

  // The log was saved at the end, named by the end time, and holds what the tree holds.
  const QString saved =
      QDir(dir_.filePath(QStringLiteral("logs"))).filePath(LogFileName(form.Tree.EndTime));
  QFile xml(saved);
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << saved.toStdString();
  const QByteArray bytes = xml.readAll();
  EXPECT_EQ(bytes, LogDocumentBytes(form.Tree));
  QStringDecoder sjis("Shift_JIS");
  ASSERT_TRUE(sjis.isValid());
  const QString text = sjis.decode(bytes);
  EXPECT_TRUE(text.contains("<File state=\"処理済\">album/album.cue"))
      << text.left(300).toStdString();
  EXPECT_TRUE(text.contains("State=\"失敗\"")) << text.toStdString();

  // After the end: the beep, then the question, then the power-off through the fake.
  EXPECT_TRUE(completeAtBeep);
  EXPECT_EQ(answers_.ShutdownQuestions, 1);
  EXPECT_EQ(system_.Calls, QStringList({"beep", "can-power-off", "power-off"}));

  // The log state: the list can be cleared or the log saved, not started again.
  EXPECT_EQ(form.btnExecute->Action(), form.actExecute);
  EXPECT_EQ(EnabledActions(form), QStringList({"actSelectDir", "actClearList", "actLogClear",
                                               "actLogSave", "actConfig", "actPlugin", "actExit"}));
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogDirName = dir_.filePath(QStringLiteral("no-such-dir"));
  }
  form.UpdateActions();
  EXPECT_FALSE(form.actLogSave->isEnabled());
  form.actLogClear->trigger();
  EXPECT_EQ(ChildTexts(form.Tree.Item(0)), QStringList());
  EXPECT_EQ(form.Tree.Item(0)->StateIndex(), LogImageChecked);
  EXPECT_TRUE(form.actExecute->isEnabled());
  EXPECT_TRUE(form.close());
}

// Four albums that end all good, with failed tracks, with a CRC that does not match and broken
// off: each shows its own picture, the saved log keeps the specified state of each, the
// mismatch names both values, and the status bar sums the run up.
TEST_F(RunTest, EachOutcomeShowsItsPictureAndTheStatusBarSumsUpTheRun) {
  QTemporaryDir work;
  const QStringList entries = MakeOutcomeAlbums(work);
  TFormMain form(system_);
  Open(form, "/D:" + work.filePath(QStringLiteral("rips")));
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().CheckCRC = true;
    Settings().CRCType = 0;
  }
  form.UpdateActions();
  ASSERT_EQ(form.Tree.Count(), 4);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(form.Tree.Item(i)->Text(), entries[i]);

  // The break comes while the fourth album's track 2 is in work.
  bool broke = false;
  QTimer breaker;
  breaker.setInterval(1);
  QObject::connect(&breaker, &QTimer::timeout, [&] {
    TDlgCueInfo *dialog = form.Receiver().ProgressDialog();
    if (broke || dialog == nullptr || form.Tree.Item(3)->StateIndex() != FileStateConverting ||
        !dialog->IsRowHighlighted(1))
      return;
    broke = true;
    form.actBreak->trigger();
  });
  breaker.start();
  form.actExecute->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !system_.Calls.isEmpty(); }, 180000));
  breaker.stop();
  ASSERT_TRUE(broke);

  const int pictures[] = {LogImageConverted, OutcomeImageTracksFailed, OutcomeImageCrcMismatch,
                          OutcomeImageBroken};
  const QVector<QIcon> images = MakeStateImages();
  for (int i = 0; i < 4; ++i) {
    const TLogNode *entry = form.Tree.Item(i);
    EXPECT_EQ(entry->StateIndex(), FileStateConverted) << i;
    EXPECT_EQ(DisplayedImage(*entry), pictures[i]) << i;
    // What the view shows is that picture.
    const QIcon shown = form.FFileList->model()
                            ->data(form.FFileList->model()->index(i, 0), Qt::DecorationRole)
                            .value<QIcon>();
    EXPECT_EQ(shown.pixmap(16).toImage(), images[pictures[i]].pixmap(16).toImage()) << i;
  }
  // Four different pictures.
  QSet<QByteArray> bitmaps;
  for (int picture : pictures) {
    const QImage image = images[picture].pixmap(16).toImage();
    bitmaps.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()),
                              static_cast<int>(image.sizeInBytes())));
  }
  EXPECT_EQ(bitmaps.size(), 4);

  // The cut album: tracks 1 and 2 made, 3 and 4 failed; the others made every track but the
  // broken one, which made track 1 only and shows track 2 as broken off, not as failed.
  const auto trackStates = [&](int i) {
    QList<int> states;
    for (int t = 1; t < form.Tree.Item(i)->Count(); ++t)
      states << form.Tree.Item(i)->Item(t)->StateIndex();
    return states;
  };
  const int ok = TrackStateSucceeded, failed = TrackStateFailed, broken = TrackStateBroken;
  EXPECT_EQ(trackStates(0), QList<int>({ok, ok, ok, ok}));
  EXPECT_EQ(trackStates(1), QList<int>({ok, ok, failed, failed}));
  EXPECT_EQ(trackStates(2), QList<int>({ok, ok, ok, ok}));
  EXPECT_EQ(trackStates(3), QList<int>({ok, broken}));

  // The mismatch names our CRC and the rip log's.
  const QStringList info = ChildTexts(form.Tree.Item(2)->Item(0));
  const QStringList crcLines = info.filter(QStringLiteral("CRC照合結果 : "));
  ASSERT_EQ(crcLines.size(), 1) << info.join(" | ").toStdString();
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^CRC照合結果 : 不一致 / CRC値 : \\[[0-9A-F]{8}\\] / "
                                        "ログのCRC値 : \\[0BADC0DE\\] \\(Mode : Normal\\)$"))
          .match(crcLines[0])
          .hasMatch())
      << crcLines[0].toStdString();
  EXPECT_FALSE(crcLines[0].contains(QStringLiteral("[0BADC0DE] /")));
  // Without a rip log there is nothing to compare: our value alone, as before.
  const QStringList goodCrc =
      ChildTexts(form.Tree.Item(0)->Item(0)).filter(QStringLiteral("CRC照合結果 : "));
  ASSERT_EQ(goodCrc.size(), 1);
  EXPECT_TRUE(goodCrc[0].startsWith(QStringLiteral("CRC照合結果 : 不明 / CRC値 : [")));
  EXPECT_FALSE(goodCrc[0].contains(QStringLiteral("ログのCRC値")));

  // The saved log keeps the specified state of every entry.
  QFile xml(QDir(dir_.filePath(QStringLiteral("logs"))).filePath(LogFileName(form.Tree.EndTime)));
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  const QByteArray bytes = xml.readAll();
  EXPECT_EQ(bytes, LogDocumentBytes(form.Tree));
  const QString text = QStringDecoder("Shift_JIS").decode(bytes);
  EXPECT_EQ(text.count(QStringLiteral("<File state=\"処理済\">")), 4)
      << text.left(400).toStdString();
  EXPECT_EQ(text.count(QStringLiteral("<File ")), 4);

  // The status bar: 4 + 2 + 4 + 1 made, 2 failed, one track and one sheet broken off, one
  // mismatch.
  EXPECT_EQ(form.lblRunSummary->text(),
            "作成 11 / 失敗 2 / 中止したトラック 1 / CRC不一致 1 / 中止 1");
  // Clearing the log takes the pictures and the summary back.
  form.actLogClear->trigger();
  EXPECT_EQ(DisplayedImage(*form.Tree.Item(1)), LogImageChecked);
  EXPECT_TRUE(form.lblRunSummary->text().isEmpty());
}

// The progress window is the main window's own: closed with Escape, it comes back by a
// double-click on the cue sheet in work and by the menu's entry, and Alt+B in it breaks the run.
TEST_F(RunTest, ProgressWindowBelongsToTheMainWindowAndBreaksTheRun) {
  TFormMain form(system_);
  Open(form, "/D:" + dir_.filePath(QStringLiteral("in")));
  form.UpdateActions();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  struct {
    bool Checked = false, Owned = false, KeptFocus = false, ClosedByEscape = false,
         BackByDoubleClick = false, BackByMenu = false, BreakButton = false;
  } seen;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    TDlgCueInfo *dialog = form.Receiver().ProgressDialog();
    if (seen.Checked || dialog == nullptr || !dialog->isVisible())
      return;
    seen.Checked = true;
    // Everything below runs while the engine waits for this thread, so the run cannot end
    // before the break.
    // A dialog of the main window's: its transient, kept above it by the window manager.
    seen.Owned =
        dialog->parentWidget() == &form && dialog->isWindow() && dialog->windowType() == Qt::Dialog;
    // Whether the window manager then leaves the keyboard with the main window can only be
    // seen on a real desktop (quarrow-shots); the offscreen platform activates every window.
    seen.KeptFocus = dialog->testAttribute(Qt::WA_ShowWithoutActivating);
    QTest::keyClick(dialog, Qt::Key_Escape);
    seen.ClosedByEscape = !dialog->isVisible();
    const QRect entry = form.FFileList->visualRect(form.FFileList->model()->index(0, 0));
    // A double click is a press and release followed by a second press.
    QTest::mouseClick(form.FFileList->viewport(), Qt::LeftButton, {}, entry.center());
    QTest::mouseDClick(form.FFileList->viewport(), Qt::LeftButton, {}, entry.center());
    seen.BackByDoubleClick = dialog->isVisible();
    dialog->hide();
    form.actShowProgress->trigger();
    seen.BackByMenu = dialog->isVisible();
    seen.BreakButton = dialog->btnBreak != nullptr && dialog->btnBreak->isEnabled() &&
                       dialog->btnBreak->text() == QStringLiteral("中止(&B)");
    dialog->activateWindow();
    if (QTest::qWaitForWindowActive(dialog))
      QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
  });
  watch.start();
  form.actExecute->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !system_.Calls.isEmpty(); }));
  watch.stop();
  ASSERT_TRUE(seen.Checked);
  EXPECT_TRUE(seen.Owned);
  EXPECT_TRUE(seen.KeptFocus);
  EXPECT_TRUE(seen.ClosedByEscape);
  EXPECT_TRUE(seen.BackByDoubleClick);
  EXPECT_TRUE(seen.BackByMenu);
  EXPECT_TRUE(seen.BreakButton);
  // Alt+B broke the run: the album was broken off before its last track.
  EXPECT_EQ(DisplayedImage(*form.Tree.Item(0)), OutcomeImageBroken);
  EXPECT_LT(form.Tree.Item(0)->Count(), 5);
  EXPECT_FALSE(form.actShowProgress->isEnabled());
}

// The main window's and the settings dialog's message boxes carry one title, and the settings
// dialog's about page shows the program's icon.
TEST_F(RunTest, MessageBoxesShareTheTitleAndTheAboutPageShowsTheIcon) {
  TFormMain form(system_);
  form.ShowError(QStringLiteral("main"));
  DefaultConfigPrompts().ShowError(&form, QStringLiteral("config"));
  DefaultConfigPrompts().Confirm(&form, QStringLiteral("question"));
  ASSERT_EQ(answers_.Titles.size(), 3);
  EXPECT_EQ(answers_.Titles, QStringList({"QUARROW", "QUARROW", "QUARROW"}));

  TDlgConfig dialog(&form, Settings(), DefaultConfigPrompts());
  EXPECT_EQ(dialog.FIcon->pixmap().toImage(), ProgramIcon().pixmap(48, 48).toImage());
}

TEST_F(RunTest, WithoutShutdownOnlyTheBeepAndACancelledQuestionPowersNothingOff) {
  TFormMain form(system_);
  Open(form, "/F:" + dir_.filePath(QStringLiteral("in/album/album.cue")));
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogAutoSave = false;
  }
  form.UpdateActions();
  form.actExecute->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !system_.Calls.isEmpty(); }));
  EXPECT_EQ(system_.Calls, QStringList({"beep"}));
  EXPECT_EQ(answers_.ShutdownQuestions, 0);
  EXPECT_EQ(form.Tree.Item(0)->StateIndex(), FileStateConverted);
  for (int t = 1; t <= 4; ++t)
    EXPECT_EQ(form.Tree.Item(0)->Item(t)->StateIndex(), TrackStateSucceeded) << t;
  EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("logs"))).isEmpty()); // no auto-save

  // A second run into the same output (the list again), this time answering Cancel.
  system_.Calls.clear();
  form.actLogClear->trigger();
  form.chkShutdown->setChecked(true);
  answers_.ShutdownAnswer = false;
  form.actExecute->trigger();
  ASSERT_TRUE(WaitUntil([&] { return answers_.ShutdownQuestions == 1 && !form.Running(); }));
  QApplication::processEvents();
  EXPECT_EQ(system_.Calls, QStringList({"beep"}));
}

// SIGTERM and SIGHUP during a run, through the handler the program installs: the run breaks
// with its encoder ended at once, the log is saved as at every end, nothing beeps or asks about
// a shutdown, and the window closes; no temporary folder and no half-made file stays behind.
TEST_F(RunTest, TermAndHangUpSignalsBreakTheRunAndCloseTheWindow) {
  const QString lame = dir_.filePath(QStringLiteral("lame-then-wait"));
  {
    QFile script(lame);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n/usr/bin/lame \"$@\" && exec sleep 30\n");
  }
  QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const QString tmp = dir_.filePath(QStringLiteral("tmp%1").arg(signal));
    QDir().mkpath(tmp);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    QDir(dir_.filePath(QStringLiteral("out"))).removeRecursively();
    QDir().mkpath(dir_.filePath(QStringLiteral("out")));
    QDir(dir_.filePath(QStringLiteral("logs"))).removeRecursively();
    QDir().mkpath(dir_.filePath(QStringLiteral("logs")));
    system_.Calls.clear();
    answers_.ShutdownQuestions = 0;
    {
      TFormMain form(system_);
      TQuitSignals quitSignals([&form](int) { form.QuitBySignal(); });
      ASSERT_TRUE(quitSignals.Installed());
      Open(form, "/F:" + dir_.filePath(QStringLiteral("in/album/album.cue")));
      {
        // The real lame, held open for a while after each track so that the signal surely
        // comes while an encoder runs.
        TSettingsWriteGuard guard(Settings().Lock());
        Settings().LamePath = lame;
      }
      form.UpdateActions();
      form.show();
      form.chkShutdown->setChecked(true);
      form.actExecute->trigger();
      // The run's folder exists and the first track is being encoded into it.
      ASSERT_TRUE(WaitUntil([&] {
        const QStringList run = QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return run.size() == 1 && QDir(tmp + u'/' + run[0]).count() > 3;
      }));
      ASSERT_TRUE(form.Running());
      ::kill(::getpid(), signal);
      ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !form.isVisible(); }, 20000));
      EXPECT_TRUE(system_.Calls.isEmpty()) << system_.Calls.join(' ').toStdString();
      EXPECT_EQ(answers_.ShutdownQuestions, 0);
      const TLogNode *entry = form.Tree.Item(0);
      bool broke = false;
      for (int t = 1; t < entry->Count(); ++t)
        broke = broke || ChildTexts(entry->Item(t)).contains(str::_log_Breaked);
      EXPECT_TRUE(broke);
      EXPECT_TRUE(QFile::exists(
          QDir(dir_.filePath(QStringLiteral("logs"))).filePath(LogFileName(form.Tree.EndTime))));
    }
    qputenv("TMPDIR", savedTmp);
    EXPECT_TRUE(QDir(tmp).isEmpty());
    QStringList hidden;
    QDirIterator it(dir_.filePath(QStringLiteral("out")),
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = QFileInfo(it.next()).fileName();
      if (name.startsWith(u'.'))
        hidden << name;
    }
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
  }
}

// In update mode the status bar shows the counts of the run: every track made the first time,
// every track kept the second.
TEST_F(RunTest, UpdateModeCountsInTheStatusBar) {
  TFormMain form(system_);
  Open(form, "/F:" + dir_.filePath(QStringLiteral("in/album/album.cue")));
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().LogAutoSave = false;
    Settings().UpdateMode = true;
  }
  form.UpdateActions();
  for (const auto &[kept, made] : {std::pair{0, 4}, std::pair{4, 0}}) {
    system_.Calls.clear();
    form.actLogClear->trigger();
    form.actExecute->trigger();
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !system_.Calls.isEmpty(); }));
    EXPECT_EQ(form.statusBar()->currentMessage(),
              str::Format(str::_fmt_ddd_UpdateTotals, {kept, made, 0}));
  }
  {
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().UpdateMode = false;
  }
}

TEST_F(RunTest, DialogSettingsSurviveARestartAndReachLame) {
  const QStringList args =
      QStringList{"/F:" + dir_.filePath(QStringLiteral("in/album/album.cue"))} + store_.IniArgs();
  {
    TFormMain form(system_);
    form.ProcessCommandLine(args);
    Configure();
    form.show();
    ASSERT_TRUE(InConfigDialog(form, [](TDlgConfig &d) {
      d.pgcMain->setCurrentWidget(d.tbsLame);
      d.FCompressType->setCurrentWidget(d.tsABR);
      d.FABRBitRate->setValue(112);
      d.FQuality->setValue(5);
      d.pgcMain->setCurrentWidget(d.tbsLog);
      EXPECT_FALSE(d.FLogCmdLine->isChecked());
      d.FLogCmdLine->click();
      return d.btnOK;
    }));
    form.actExit->trigger(); // closing saves the store
    EXPECT_FALSE(form.isVisible());
  }

  // The window made again over the same store: the dialog shows the changed values.
  TFormMain form(system_);
  form.WaveStreamManager().LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  form.ProcessCommandLine(args);
  form.show();
  ASSERT_TRUE(InConfigDialog(form, [](TDlgConfig &d) {
    EXPECT_EQ(d.FCompressType->currentWidget(), d.tsABR);
    EXPECT_EQ(d.FABRBitRate->value(), 112);
    EXPECT_EQ(d.FQuality->value(), 5);
    EXPECT_TRUE(d.FLogCmdLine->isChecked());
    return d.btnCancel;
  }));

  // A run of the album gives lame those options and logs them for every track.
  QTest::mouseClick(form.btnExecute, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !form.Running() && !system_.Calls.isEmpty(); }));
  ASSERT_EQ(form.Tree.Count(), 1);
  const TLogNode *entry = form.Tree.Item(0);
  EXPECT_EQ(entry->StateIndex(), FileStateConverted);
  ASSERT_EQ(entry->Count(), 5);
  const QString option =
      str::Format(str::_log_s_CmdOption, {QStringLiteral("--abr 112 -q 5 -S --noreplaygain")});
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(entry->Item(t)->StateIndex(), TrackStateSucceeded) << t;
    EXPECT_TRUE(ChildTexts(entry->Item(t)).contains(option))
        << t << ": " << ChildTexts(entry->Item(t)).join(" | ").toStdString();
  }
  EXPECT_EQ(answers_.Messages, QStringList());
  EXPECT_TRUE(form.close());
}

} // namespace
