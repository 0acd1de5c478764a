// The dialogs on their own: the progress window's times, rows, highlight, bars and geometry
// rule; the plug-in dialog over real plug-ins; the shutdown question's countdown.
#include "uitest.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "plugins/testplugins.h"
#include "plugins/wavestreammanager.h"
#include "ui/dlgcueinfo.h"
#include "ui/dlgplugin.h"
#include "ui/dlgshutdown.h"
#include "ui/qttranslation.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Fixture for the tests that build widgets: gtest runs SetUpTestSuite once, before the suite's
// first test, so every TEST_F below has the application that EnsureWidgetApplication sets up
// before it creates a dialog.
class DialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
};

// At 44100 samples a second the text is minutes, seconds and CD frames of 588 samples. For
// example, 10723356 is 243 whole seconds (4:03) with 7056 samples left over, which is 12 frames.
// Leftover samples below 588 round down, and minutes are not wrapped into hours.
TEST(CueTimeText, MinutesSecondsAndCdFrames) {
  const std::pair<std::uint32_t, const char *> cases[] = {{0, "00:00:00"},
                                                          {587, "00:00:00"},
                                                          {588, "00:00:01"},
                                                          {44100, "00:01:00"},
                                                          {10723356, "04:03:12"},
                                                          {2646000u * 100, "100:00:00"},
                                                          {4294967295u, "1623:11:41"}};
  // The sample count is streamed into the failure message, so a failing case names its input.
  for (const auto &[samples, text] : cases)
    EXPECT_EQ(CueTimeText(samples, 44100), QString::fromLatin1(text)) << samples;
}

// On a 1920x1080 desktop the saved window is moved until 200 pixels of it remain visible, without
// being resized. Left 1900 becomes 1920-200=1720, top 1150 becomes 1080-200=880, and left -500
// becomes -200, leaving 200 of its 400 pixels on screen.
TEST(CueInfoGeometry, KeepsTwoHundredPixelsOnTheDesktop) {
  struct TCase {
    TCueInfoGeometry Saved, Expected;
  };
  const TCase cases[] = {
      {{1900, 100, 400, 300}, {1720, 100, 400, 300}}, // too far right
      {{100, 1150, 400, 300}, {100, 880, 400, 300}},  // too low
      {{-500, 100, 400, 300}, {-200, 100, 400, 300}}, // too far left
      {{100, 100, 400, 300}, {100, 100, 400, 300}},   // on screen
  };
  // Height is not compared.
  for (const TCase &c : cases) {
    const TCueInfoGeometry g = ClampCueInfoGeometry(c.Saved, 1920, 1080);
    EXPECT_EQ(g.Left, c.Expected.Left);
    EXPECT_EQ(g.Top, c.Expected.Top);
    EXPECT_EQ(g.Width, c.Expected.Width);
  }
}

// Forty tracks, each ten seconds apart: 441000 samples per track number. Index01 comes two frames
// (2*588 samples) after Index00, and 5 s of audio follow. Track 3 therefore reads 00:30:00, then
// 00:30:02, then a length of 00:05:00.
TEST_F(DialogTest, CueInfoRowsHighlightAndBars) {
  TDlgCueInfo dialog;
  EXPECT_EQ(dialog.windowTitle(), "cueファイル情報");
  EXPECT_EQ(dialog.minimumSize(), QSize(640, 480));
  EXPECT_FALSE(dialog.isModal());
  EXPECT_FALSE(dialog.pnlProgress->isVisibleTo(&dialog));
  // The test owns the tracks; the dialog is handed raw pointers to them.
  std::vector<std::unique_ptr<TCueTrack>> tracks;
  for (int n = 1; n <= 40; ++n) {
    auto track = std::make_unique<TCueTrack>();
    track->TrackNo = n;
    track->Values.Add(QStringLiteral("TITLE"), QStringLiteral("曲 %1").arg(n));
    track->Index00 = static_cast<std::uint32_t>(n) * 441000;
    track->Index01 = track->Index00 + 588 * 2;
    track->LastSample = track->Index01 + 44100 * 5 - 1;
    dialog.AddTrackRow(track.get());
    tracks.push_back(std::move(track));
  }
  // A null track adds no row, so the count stays at 40.
  dialog.AddTrackRow(nullptr);
  ASSERT_EQ(dialog.lvwTrack->rowCount(), 40);
  EXPECT_EQ(dialog.lvwTrack->item(2, 0)->text(), "03");
  EXPECT_EQ(dialog.lvwTrack->item(2, 1)->text(), "曲 3");
  EXPECT_EQ(dialog.lvwTrack->item(2, 3)->text(), "00:30:00");
  EXPECT_EQ(dialog.lvwTrack->item(2, 4)->text(), "00:30:02");
  EXPECT_EQ(dialog.lvwTrack->item(2, 5)->text(), "00:05:00");
  EXPECT_EQ(dialog.lvwTrack->columnWidth(0), 40);
  EXPECT_EQ(dialog.lvwTrack->columnWidth(2), 200);
  EXPECT_EQ(dialog.lvwTrack->columnWidth(5), 80);

  dialog.resize(720, 480);
  dialog.show();
  // No row is current before the first selection.
  EXPECT_EQ(dialog.CurrentRow(), -1);
  dialog.SelectTrackRow(4);
  // Selecting the same row twice leaves it current.
  dialog.SelectTrackRow(4);
  EXPECT_EQ(dialog.CurrentRow(), 4);
  EXPECT_EQ(dialog.lvwTrack->currentRow(), 4);
  // The highlighted row is painted blue with red text.
  QApplication::processEvents();
  // The pixel is read 3 pixels inside the right edge of the cell in column 1, so it is compared
  // against the row's blue background.
  const QRect cell = dialog.lvwTrack->visualItemRect(dialog.lvwTrack->item(4, 1));
  const QImage shot = dialog.lvwTrack->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(cell.left() + cell.width() - 3, cell.center().y()), QColor(0, 0, 255));
  // A row below the visible part is scrolled into view.
  dialog.SelectTrackRow(39);
  QApplication::processEvents();
  const QRect last = dialog.lvwTrack->visualItemRect(dialog.lvwTrack->item(39, 0));
  EXPECT_TRUE(dialog.lvwTrack->viewport()->rect().contains(last.center()));
  // -1 clears the current row.
  dialog.SelectTrackRow(-1);
  EXPECT_EQ(dialog.CurrentRow(), -1);

  // The bars count frames beyond what a progress bar holds.
  dialog.SetWholeRange(std::int64_t(4000000000));
  dialog.SetCurrentRange(std::int64_t(3000000000));
  dialog.Advance(1500000000);
  EXPECT_EQ(dialog.prbCurrent->value() * 2 / 100, dialog.prbCurrent->maximum() / 100);
  EXPECT_GT(dialog.prbWhole->value(), 0);
  // 1.5e9 plus 2e9 is 3.5e9, which is past the 3e9 range, yet the bar stops at its maximum.
  dialog.Advance(2000000000);
  EXPECT_EQ(dialog.prbCurrent->value(), dialog.prbCurrent->maximum()); // never past the end

  // Several tracks in work: all highlighted, Current follows the lowest-numbered, Whole counts
  // the frames of all; the last track to leave keeps its highlight.
  const auto painted = [&](int row) {
    QApplication::processEvents();
    dialog.lvwTrack->scrollToItem(dialog.lvwTrack->item(row, 0));
    const QRect r = dialog.lvwTrack->visualItemRect(dialog.lvwTrack->item(row, 1));
    return dialog.lvwTrack->viewport()->grab().toImage().pixelColor(
               r.right() - 3, r.center().y()) == QColor(0, 0, 255);
  };
  // The expected values show the bars stepping in units of 588 samples. A whole range of 588*300
  // samples holds 300 steps.
  dialog.SetWholeRange(588 * 300);
  dialog.BeginTrack(2, 588 * 100);
  dialog.BeginTrack(3, 588 * 200);
  // Only track 3 advances, by 50 steps. Current follows track 2 (row 2, the lowest) and stays at
  // 0, while Whole counts those 50.
  dialog.AdvanceTrack(3, 588 * 50);
  EXPECT_EQ(dialog.CurrentRow(), 2);
  EXPECT_TRUE(dialog.IsRowHighlighted(2) && dialog.IsRowHighlighted(3));
  EXPECT_FALSE(dialog.IsRowHighlighted(4));
  EXPECT_TRUE(painted(2));
  EXPECT_TRUE(painted(3));
  EXPECT_EQ(dialog.prbCurrent->value(), 0);
  EXPECT_EQ(dialog.prbWhole->value(), 50);
  // Track 2 reaches its full 100, so Current fills.
  dialog.AdvanceTrack(2, 588 * 100);
  EXPECT_EQ(dialog.prbCurrent->value(), dialog.prbCurrent->maximum());
  // When track 2 ends, Current switches to track 3 and shows its own range (200) and progress
  // (50). Whole keeps 100+50=150.
  dialog.EndTrack(2);
  EXPECT_EQ(dialog.CurrentRow(), 3);
  EXPECT_FALSE(dialog.IsRowHighlighted(2));
  EXPECT_FALSE(painted(2));
  EXPECT_EQ(dialog.prbCurrent->maximum(), 200);
  EXPECT_EQ(dialog.prbCurrent->value(), 50);
  EXPECT_EQ(dialog.prbWhole->value(), 150);
  // With no track left in work, the row of the last one stays current and painted.
  dialog.EndTrack(3);
  EXPECT_EQ(dialog.CurrentRow(), 3);
  EXPECT_TRUE(painted(3));
}

// Needs at least two plug-ins from the build's plug-in folder. The tree has one top-level item per
// plug-in, in the manager's order, named by the plug-in.
TEST_F(DialogTest, PluginTreeAndPagesOfTheRealPlugins) {
  TWaveStreamManager manager;
  manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  ASSERT_GE(manager.Count(), 2);
  TDlgPluginInfo dialog(manager);
  EXPECT_EQ(dialog.windowTitle(), "プラグイン情報");
  EXPECT_EQ(dialog.tvwPlugin->indentation(), 19);
  ASSERT_EQ(dialog.tvwPlugin->topLevelItemCount(), manager.Count());
  int ape = -1;
  for (int i = 0; i < manager.Count(); ++i) {
    EXPECT_EQ(dialog.tvwPlugin->topLevelItem(i)->text(0), manager.Items(i)->Name());
    if (manager.Items(i)->Path().endsWith("kplape.kpl"))
      ape = i;
  }
  ASSERT_GE(ape, 0);
  // The first child of the APE plug-in groups three rows: extension, input and output.
  QTreeWidgetItem *type = dialog.tvwPlugin->topLevelItem(ape)->child(0);
  ASSERT_EQ(type->childCount(), 3);
  EXPECT_EQ(type->child(0)->text(0), "拡張子 : .ape");
  EXPECT_EQ(type->child(1)->text(0), "入力 : 可");
  // The project's codec library cannot write APE files: no output, no settings page.
  EXPECT_EQ(type->child(2)->text(0), "出力 : 不可");

  EXPECT_FALSE(dialog.actAbout->isEnabled()); // nothing selected
  // Selecting a row two levels down still resolves to its plug-in.
  dialog.tvwPlugin->setCurrentItem(type->child(1));
  EXPECT_EQ(dialog.SelectedPlugin(), manager.Items(ape));
  EXPECT_TRUE(dialog.actAbout->isEnabled());
  // Settings stay disabled for a plug-in that cannot write.
  EXPECT_FALSE(dialog.actConfig->isEnabled());

  // kplape's own about page opens modally over this dialog; this dialog stays.
  int pages = 0;
  // Polls every 5 ms from inside the about page's modal loop. A modal widget other than the dialog
  // is counted once, through its "seen" property. The test checks that its parent is the dialog,
  // then closes it on the next turn of the event loop so the loop can return.
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != &dialog && !modal->property("seen").toBool()) {
      modal->setProperty("seen", true);
      ++pages;
      EXPECT_EQ(modal->parentWidget(), &dialog);
      QTimer::singleShot(0, modal, &QWidget::close);
    }
  });
  closer.start();
  dialog.show();
  dialog.actAbout->trigger();
  // The disabled settings action opens no page, so only one page is counted.
  dialog.actConfig->trigger();
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(dialog.isVisible());
  dialog.actClose->trigger();
  EXPECT_FALSE(dialog.isVisible());
}

// The buttons follow the selected row: a tree that takes the focus makes its first row current
// without selecting it, and that enables nothing.
TEST_F(DialogTest, PluginButtonsNeedASelectedRow) {
  TWaveStreamManager manager;
  manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  ASSERT_GE(manager.Count(), 1);
  TDlgPluginInfo dialog(manager);
  dialog.show();
  const QModelIndex first = dialog.tvwPlugin->model()->index(0, 0);
  // NoUpdate makes the first row current without selecting it, as a tree that takes the focus
  // does.
  dialog.tvwPlugin->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  ASSERT_EQ(dialog.tvwPlugin->currentItem(), dialog.tvwPlugin->topLevelItem(0));
  EXPECT_EQ(dialog.SelectedPlugin(), nullptr);
  EXPECT_FALSE(dialog.actAbout->isEnabled());
  dialog.tvwPlugin->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(dialog.SelectedPlugin(), manager.Items(0));
  // With a row selected, About is enabled only when the plug-in has an about page.
  EXPECT_EQ(dialog.actAbout->isEnabled(), manager.Items(0)->HasAbout());
  dialog.tvwPlugin->clearSelection();
  EXPECT_FALSE(dialog.actAbout->isEnabled());
  EXPECT_FALSE(dialog.actConfig->isEnabled());
}

// Qt's own texts are Japanese once the program has loaded Qt's translation: the standard
// buttons and the file dialog.
TEST_F(DialogTest, QtsOwnTextsAreJapanese) {
  // The failure message names the package that holds Qt's Japanese translation.
  ASSERT_TRUE(LoadQtTranslation(*QApplication::instance()))
      << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
  QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
  // With their mnemonics: "はい(&Y)".
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")))
      << box.button(QMessageBox::No)->text().toStdString();
  QFileDialog files(nullptr, "f", QDir::tempPath());
  // Without this, Qt's own widget dialog, and the "lookInLabel" child searched for below, may not
  // be built.
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setFileMode(QFileDialog::Directory);
  auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(lookIn->text(), "Look in:");
  EXPECT_NE(files.labelText(QFileDialog::Reject), "Cancel");
  EXPECT_TRUE(files.labelText(QFileDialog::Reject).contains(QStringLiteral("キャンセル")))
      << files.labelText(QFileDialog::Reject).toStdString();
  EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
            "キャンセル");
}

// The "mixed" folder holds test plug-ins. tp_good has an about page but no settings export, so
// only About is enabled.
TEST_F(DialogTest, PluginWithoutItsSettingsExportShowsSettingsDisabled) {
  TWaveStreamManager manager;
  manager.LoadPlugins(TestPluginDir("mixed"));
  int good = -1;
  for (int i = 0; i < manager.Count(); ++i)
    if (manager.Items(i)->Path() == TestPluginPath("mixed", "tp_good"))
      good = i;
  ASSERT_GE(good, 0);
  // The probe reads what the plug-in recorded: one about call, and as its parent the native id of
  // the plug-in dialog's window.
  TPluginProbe probe(manager.Items(good)->Path());
  ASSERT_TRUE(probe.Ok());
  TDlgPluginInfo dialog(manager);
  dialog.tvwPlugin->setCurrentItem(dialog.tvwPlugin->topLevelItem(good)->child(0));
  EXPECT_TRUE(dialog.actAbout->isEnabled());
  EXPECT_FALSE(dialog.actConfig->isEnabled());
  dialog.actAbout->trigger();
  EXPECT_EQ(probe.Count("abouts"), 1);
  EXPECT_EQ(probe.LastParent(), reinterpret_cast<void *>(dialog.winId()));
}

// With no plug-ins nothing can be selected. The execute slots are called directly, and the test
// passes if they return without effect.
TEST_F(DialogTest, EmptyPluginTreeButtonsDoNothing) {
  TWaveStreamManager manager;
  TDlgPluginInfo dialog(manager);
  EXPECT_EQ(dialog.tvwPlugin->topLevelItemCount(), 0);
  EXPECT_FALSE(dialog.actAbout->isEnabled());
  dialog.actAboutExecute();
  dialog.actConfigExecute();
}

// AskShutdown blocks in its modal question until the countdown answers it. The run must take at
// least 10 s and less than 20 s. Polling every 50 ms, the probe records whether the bar's value
// rose between two looks.
TEST_F(DialogTest, ShutdownQuestionAnswersOkByItselfAfterTenSeconds) {
  TFakeSystemActions system;
  QElapsedTimer timer;
  timer.start();
  int lastBar = -1;
  bool barMoved = false;
  QTimer probe;
  probe.setInterval(50);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (auto *ask = dynamic_cast<TDlgAskShutdown *>(QApplication::activeModalWidget())) {
      const int value = ask->findChild<QProgressBar *>("ProgressBar")->value();
      barMoved = barMoved || (lastBar >= 0 && value > lastBar);
      lastBar = value;
    }
  });
  probe.start();
  AskShutdown(system, nullptr);
  EXPECT_GE(timer.elapsed(), 10000);
  EXPECT_LT(timer.elapsed(), 20000);
  EXPECT_TRUE(barMoved);
  // The power-off ability is asked first, then the power-off itself.
  EXPECT_EQ(system.Calls, QStringList({"can-power-off", "power-off"}));

  // Not allowed: the question is answered, nothing is powered off.
  system.Calls.clear();
  // With power-off not allowed, the recorded calls stop after can-power-off.
  system.Allowed = false;
  TModalAnswerer answers;
  answers.ShutdownAnswer = true;
  AskShutdown(system, nullptr);
  EXPECT_EQ(system.Calls, QStringList({"can-power-off"}));
}

// Escape is sent to the question every 20 ms until it shows. A cancelled question records no
// calls, not even can-power-off.
TEST_F(DialogTest, ShutdownQuestionCancelledByEscape) {
  TFakeSystemActions system;
  QTimer escape;
  escape.setInterval(20);
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (auto *ask = dynamic_cast<TDlgAskShutdown *>(QApplication::activeModalWidget())) {
      EXPECT_EQ(ask->windowTitle(), "シャットダウン確認");
      QTest::keyClick(ask, Qt::Key_Escape);
    }
  });
  escape.start();
  AskShutdown(system, nullptr);
  EXPECT_TRUE(system.Calls.isEmpty());
}

} // namespace
