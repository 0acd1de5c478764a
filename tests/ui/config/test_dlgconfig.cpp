// TDlgConfig offscreen: running the dialog (OK, Cancel, the page it reopens on), the fill with
// its clamping, the option preview, the compression level buttons, the enabling rules, the
// Default button, the character map edits, the choosers, the about page and the tag settings
// files of the ID3 page.
#include "ui/config/dlgconfig.h"

#include "configtestkit.h"
#include "messages/format.h"
#include "messages/str.h"
#include "ui/config/captions.h"
#include "ui/config/charmapedit.h"
#include "ui/config/formparts.h"
#include "ui/config/renamegrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A store that sets nearly every key away from its default, with values out of the dialog's
// ranges and entries the lists cannot read.
QByteArray RichIni(const QString &homeDir) {
  // %1 becomes the home directory. Quality 12, TagPadSize 5000 and OutputMP3DirSelection 3 lie
  // outside the dialog's ranges. TagList Item1 and the "6:" rule cannot be read, and CLList holds
  // a custom entry and empty fields.
  return QStringLiteral(
             "[System]\nUseCueMacro=1\nUseCueOptions=1\nShowMenu=1\nCheckCRC=1\nCRCType=2\n"
             "CRCCaption=Copy CRC\n"
             "[Lame]\nCompressType=1\nCBRPreset=3\nVBRLevel=4\nABRBitRate=192\nQuality=12\n"
             "UseVBRLB=1\nVBRLB=64\nUseVBRUB=0\nVBRUB=256\n"
             "CLList=!16973837!;!$--preset extreme!;!50528259!;;\n"
             "LamePath=/usr/bin/lame\nCustomOptions=--preset insane\nOtherOption1=-S\n"
             "OtherOption2=--ta x\nUseOtherOption1=1\nUseOtherOption2=1\n"
             "[Tag]\nTagVerMJ=4\nTagVerMNV23=1\nTagVerMNV24=2\nTagTextCodeV23=2\n"
             "TagTextCodeV24=3\nTagPadSize=5000\nUseTagInfo=1\nTagTermNull=1\nTagNoEmptyTag=1\n"
             "[Output]\nOutputHomeDirSelection=1\nOutputHomeDirName=%1\nOutputMP3DirSelection=3\n"
             "AddSuffixOnExistDir=0\nMP3DirNameReplace=1\nOutputMP3DirName=%ATitle%\n"
             "OutputFileName=%TrackNo,,,03%\nAddSuffixOnExistFile=0\nCharMap=!_／：＊？”＜＞｜!\n"
             "[Log]\nLogCueSentence=1\nLogCmdLine=1\nLogAutoSave=1\nLogDirName=/var/tmp/logs\n"
             "[CCoordinator]\nUseACC=1\nAccMatchAsText=1\n"
             "[TagList]\nItem0=!TALB!;!%ATitle%!\nItem1=!bad\nItem2=!TIT2!;!%Title%!\n"
             "[DirNameReplaceInfo]\n^[EAC]=[MP3]\nfoo=bar\n"
             "[ACCInfo]\nItem0=2:AGenre^Classic,Baroque\nItem1=6:AGenre=Jazz\n"
             "Item2=1:ATitle>Live\n")
      .arg(homeDir)
      .toUtf8();
}

using DlgConfig = TConfigDialogTest;

// Runs the event loop until done() holds or timeoutMs passed; whether it held.
bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
  // Processes events in slices of up to 20 ms. done() is asked once more at the end, so a
  // condition met right at the deadline still counts.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Closes the dialog with OK and no changes.
int Accept(TDlgConfig &) {
  return QDialog::Accepted;
}

TEST_F(DlgConfig, OKWithoutChangesKeepsTheSettingsButNormalises) {
  // Runs once with a home directory that exists and once with one that does not; a missing one is
  // stored as empty.
  for (bool homeExists : {true, false}) {
    const QString home = homeExists ? store.dir.path() : store.dir.filePath(QStringLiteral("gone"));
    store.LoadIni(RichIni(home));
    const QByteArray before = store.SavedIni();
    const QStringList tags = S().TagList, rules = S().ACCInfo;

    ASSERT_TRUE(Run(Accept));
    // Out-of-range values come back clamped: quality to its maximum 9, padding to 4096, and
    // directory choice 3 to 1. Unreadable tags and rules are dropped.
    EXPECT_EQ(S().Quality, 9);
    EXPECT_EQ(S().TagPadSize, 4096);
    EXPECT_EQ(S().OutputMP3DirSelection, 1);
    EXPECT_EQ(S().OutputHomeDirName, homeExists ? home : QString());
    EXPECT_EQ(S().TagList, (QStringList{tags.at(0), tags.at(2)}));
    EXPECT_EQ(S().ACCInfo, (QStringList{rules.at(0), rules.at(2)}));
    TLevelTable levels;
    // The expected level table is parsed from the stored CLList with five levels. The custom entry
    // at level 2 has text "--preset extreme" and value 0.
    ParseLevelList(5, S().CLList, levels);
    EXPECT_EQ(S().LevelTable, levels);
    EXPECT_EQ(S().LevelTable.at(1), (TLevelEntry{QStringLiteral("--preset extreme"), 0}));

    // Everything else is exactly as it was.
    S().Quality = 12;
    // Putting back the loaded values of every field that was normalised must make the saved ini
    // identical, proving OK touched nothing else.
    S().TagPadSize = 5000;
    S().OutputMP3DirSelection = 3;
    S().OutputHomeDirName = home;
    S().TagList = tags;
    S().ACCInfo = rules;
    EXPECT_EQ(QString::fromUtf8(store.SavedIni()), QString::fromUtf8(before)) << homeExists;
  }
}

// The per-track check has its own box on the System page, on by default and independent of the
// image's CRC check.
TEST_F(DlgConfig, TrackCheckBoxLoadsAndStoresItsSetting) {
  // The track check starts on. The image CRC check is turned off to show that the track box stays
  // enabled without it.
  ASSERT_TRUE(S().CheckTrackCRC);
  S().CheckCRC = false;
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("FCheckTrackCRC"));
    EXPECT_NE(box, nullptr);
    // Returning early avoids using a null box. Both returns are cast to int so the lambda has a
    // single return type.
    if (box == nullptr)
      return static_cast<int>(QDialog::Rejected);
    EXPECT_TRUE(dialog.tbsSystem->isAncestorOf(box));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());
    box->click();
    return static_cast<int>(QDialog::Accepted);
  }));
  EXPECT_FALSE(S().CheckTrackCRC);
  // The saved ini holds the key as 0, and the second run shows the box loads it unchecked.
  EXPECT_TRUE(store.SavedIni().contains("CheckTrackCRC=0"));
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    EXPECT_FALSE(dialog.FCheckTrackCRC->isChecked());
    return static_cast<int>(QDialog::Accepted);
  }));
}

TEST_F(DlgConfig, CancelChangesNothing) {
  // Page 2 is stored before the run, so the check below shows Cancel neither saves the Log page it
  // switched to nor resets the page.
  store.LoadIni(RichIni(store.dir.path()));
  S().DialogPage = 2;
  const QByteArray before = store.SavedIni();
  EXPECT_FALSE(Run([](TDlgConfig &dialog) {
    // These are changes of every kind: a check box, a slider, a level stored in save mode, "全削除"
    // and Default. After Cancel none of them reaches the store.
    dialog.FUseCueMacro->click();
    dialog.FQuality->setValue(1);
    dialog.sbtCLMode->click();
    dialog.FCL[3]->click();
    dialog.btnACCDelAll->click();
    dialog.pgcMain->setCurrentWidget(dialog.tbsLog);
    dialog.btnDefault->click();
    dialog.btnCancel->click();
    return dialog.result();
  }));
  EXPECT_EQ(store.SavedIni(), before);
  EXPECT_EQ(S().DialogPage, 2);
}

// Update mode shows as set, the System page's Default turns it off, and OK stores that.
TEST_F(DlgConfig, UpdateModeBoxAndItsDefault) {
  S().UpdateMode = true;
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    EXPECT_TRUE(dialog.FUpdateMode->isChecked());
    dialog.pgcMain->setCurrentWidget(dialog.tbsSystem);
    dialog.btnDefault->click();
    EXPECT_FALSE(dialog.FUpdateMode->isChecked());
    return QDialog::Accepted;
  }));
  EXPECT_FALSE(S().UpdateMode);
}

TEST_F(DlgConfig, ReopensOnTheLastPageClosedWithOK) {
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // With nothing stored the dialog opens on the System page. OK stores the page it closes on,
    // and Cancel keeps the previous one even after a switch to ACC.
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tbsSystem);
    dialog.pgcMain->setCurrentWidget(dialog.tbsLog);
    return QDialog::Accepted;
  }));
  EXPECT_EQ(S().DialogPage, TDlgConfig::PageLog);
  Run([](TDlgConfig &dialog) {
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tbsLog);
    dialog.pgcMain->setCurrentWidget(dialog.tbsACC);
    return QDialog::Rejected;
  });
  EXPECT_EQ(S().DialogPage, TDlgConfig::PageLog);
  // A page number out of range opens the nearest page; the Default button is off on the about
  // page only.
  for (const auto &[stored, shown] : {std::pair{9, 6}, {-4, 0}, {6, 6}, {5, 5}}) {
    // Stored pages are clamped to the seven pages 0 to 6, so 9 opens the about page (6) and -4 the
    // first page.
    S().DialogPage = stored;
    Run([page = shown](TDlgConfig &dialog) {
      EXPECT_EQ(dialog.pgcMain->currentIndex(), page);
      EXPECT_EQ(dialog.btnDefault->isEnabled(), page != TDlgConfig::PageAbout);
      return QDialog::Rejected;
    });
  }
}

// The stalled-encoder limit: shown, kept within a day, and saved as set.
TEST_F(DlgConfig, LameStallTimeIsShownClampedAndSaved) {
  // The stored value is clamped to 0 to 86400 seconds. Each round reloads the store and closes
  // with Cancel, which Run reports as false.
  for (const auto &[stored, shown] : {std::pair{"45", 45}, {"-3", 0}, {"900000", 86400}}) {
    store.LoadIni(QByteArray("[Lame]\nLameStallTime=") + stored + "\n");
    EXPECT_FALSE(Run([expected = shown](TDlgConfig &dialog) {
      EXPECT_EQ(dialog.FLameStallTime->value(), expected);
      return QDialog::Rejected;
    }));
  }
  store.LoadIni("[Lame]\nLameStallTime=300\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // Zero is inside the range and is stored unchanged.
    dialog.FLameStallTime->setValue(0);
    return QDialog::Accepted;
  }));
  EXPECT_EQ(S().LameStallTime, 0);
}

// The hidden first track's choice: shown (a value out of range as joined), and saved as chosen.
TEST_F(DlgConfig, HiddenTrackOneIsShownAndSaved) {
  // Values outside the three choices, 7 and -1 here, show as choice 0.
  for (const auto &[stored, shown] : {std::pair{"1", 1}, {"2", 2}, {"7", 0}, {"-1", 0}}) {
    store.LoadIni(QByteArray("[Output]\nHiddenTrackOne=") + stored + "\n");
    EXPECT_FALSE(Run([expected = shown](TDlgConfig &dialog) {
      EXPECT_EQ(dialog.FHiddenTrackOne->ItemIndex(), expected);
      EXPECT_EQ(dialog.FHiddenTrackOne->Count(), 3);
      return QDialog::Rejected;
    }));
  }
  store.LoadIni("[Output]\nHiddenTrackOne=0\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // The choice is clicked through its button, as a user would, and OK stores its index.
    qobject_cast<QAbstractButton *>(dialog.FHiddenTrackOne->Item(2))->click();
    return QDialog::Accepted;
  }));
  EXPECT_EQ(S().HiddenTrackOne, 2);
}

TEST_F(DlgConfig, FillClampsOutOfRangeValues) {
  // Every value here lies outside its control's range, above or below.
  store.LoadIni("[System]\nCRCType=7\n[Lame]\nCompressType=9\nCBRPreset=20\nVBRLevel=-3\n"
                "ABRBitRate=4\nVBRLB=400\nVBRUB=-1\n"
                "[Tag]\nTagVerMJ=7\nTagVerMNV23=255\nTagTextCodeV23=3\nTagTextCodeV24=-1\n"
                "TagPadSize=-5\n[Output]\nOutputHomeDirSelection=-2\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // CRCType 7 goes to the last item 2, and CompressType 9 to the custom page.
    EXPECT_EQ(dialog.FCRCType->ItemIndex(), 2);
    EXPECT_EQ(dialog.FCompressType->currentWidget(), dialog.tsCustom);
    // CBRPreset 20 goes to the last of 14 presets, "320" at index 13, which is also what OK
    // stores.
    EXPECT_EQ(dialog.FCBRPreset->currentText(), QStringLiteral("320"));
    EXPECT_EQ(dialog.FVBRLevel->value(), 0);
    EXPECT_EQ(dialog.edtVBRLevel->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.FABRBitRate->value(), 8);
    EXPECT_EQ(dialog.FVBRLB->value(), 320);
    EXPECT_EQ(dialog.FVBRUB->value(), 0);
    EXPECT_EQ(dialog.pgcID3Type->currentWidget(), dialog.tbsID3v23);
    EXPECT_EQ(dialog.FTagVerMNV23->value(), 0); // 255 is no revision: the control keeps 0
    // The v2.3 text code has three items, so 3 is out of range; both it and -1 for v2.4 land on
    // item 1.
    EXPECT_EQ(dialog.FTagTextCodeV23->currentIndex(), 1);
    EXPECT_EQ(dialog.FTagTextCodeV24->currentIndex(), 1);
    EXPECT_EQ(dialog.FTagPadSize->value(), 0);
    EXPECT_EQ(dialog.FOutputHomeDirSelection->ItemIndex(), 0);
    return QDialog::Accepted;
  }));
  // OK stores the clamped choices, for example CompressType 3 for the custom page and TagVerMJ 3
  // for the v2.3 page.
  EXPECT_EQ(S().CRCType, 2);
  EXPECT_EQ(S().CompressType, 3);
  EXPECT_EQ(S().CBRPreset, 13);
  EXPECT_EQ(S().TagVerMJ, 3);
  EXPECT_EQ(S().TagVerMNV23, 0);
}

TEST_F(DlgConfig, StoringAndApplyingLevels) {
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // Apply mode: only the defined levels CL1, CL3 and CL5, each hinting its options.
    EXPECT_EQ(dialog.sbtCLMode->text(), QStringLiteral("適用"));
    EXPECT_EQ(dialog.sbtCLMode->toolTip(),
              QStringLiteral("MP3圧縮レベルの適用(保存内容の呼び出し)/登録を切り替える"));
    // By default only CL1, CL3 and CL5 hold options, so in apply mode only those buttons are
    // enabled.
    const bool enabled[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(dialog.FCL[i]->isEnabled(), enabled[i]) << i;
    EXPECT_EQ(dialog.FCL[0]->toolTip(), QStringLiteral("--cbr -b 320 -q 3"));

    // In save mode every button is enabled, and clicking one stores the page's current options
    // under it; CL2 gets "--abr 96 -q 3".
    dialog.sbtCLMode->click();
    EXPECT_EQ(dialog.sbtCLMode->text(), QStringLiteral("保存"));
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(dialog.FCL[i]->isEnabled()) << i;
    dialog.FCompressType->setCurrentWidget(dialog.tsABR);
    dialog.FABRBitRate->setValue(96);
    dialog.FQuality->setValue(3);
    dialog.FCL[1]->click();
    EXPECT_EQ(dialog.FCL[1]->toolTip(), QStringLiteral("--abr 96 -q 3"));

    // Back in apply mode, CL3 loads VBR 3 quality 3 into the page.
    dialog.sbtCLMode->click();
    // CL4 was never stored, so it stays disabled when the mode switches back.
    EXPECT_TRUE(dialog.FCL[1]->isEnabled());
    EXPECT_FALSE(dialog.FCL[3]->isEnabled());
    dialog.FCL[2]->click();
    EXPECT_EQ(dialog.FCompressType->currentWidget(), dialog.tsVBR);
    EXPECT_EQ(dialog.FVBRLevel->value(), 3);
    EXPECT_EQ(dialog.FQuality->value(), 3);
    // The status bar preview adds the first other option "-S --noreplaygain" to the options loaded
    // from CL3.
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("-V 3 -q 3 -S --noreplaygain"));
    return QDialog::Accepted;
  }));
  // Only the second field changed; CL4 stays an empty field between ";;".
  EXPECT_EQ(S().CLList, QStringLiteral("!16973837!;!33751136!;!50528259!;;!33751136!"));
  EXPECT_EQ(S().LevelTable.at(1), (TLevelEntry{QStringLiteral("--abr 96 -q 3"), 33751136}));
  // LevelTable.at(1) and OptionsForLevel(2, ...) name the same level, CL2. The true argument
  // appends the other options seen in the preview.
  EXPECT_EQ(S().OptionsForLevel(2, true), QStringLiteral("--abr 96 -q 3 -S --noreplaygain"));
}

TEST_F(DlgConfig, CustomLevels) {
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    dialog.sbtCLMode->click();
    dialog.FCompressType->setCurrentWidget(dialog.tsCustom);
    dialog.FCustomOptions->setText(QStringLiteral("--preset extreme"));
    // In save mode the custom page's text is stored under CL4.
    dialog.FCL[3]->click();
    dialog.FCustomOptions->clear();
    dialog.FCL[4]->click(); // an empty custom text: undefined once stored
    // Back in apply mode, the page is switched away and the text changed, so applying CL4 must
    // restore both.
    dialog.sbtCLMode->click();
    dialog.FCompressType->setCurrentWidget(dialog.tsCBR);
    dialog.FCustomOptions->setText(QStringLiteral("other"));
    dialog.FCL[3]->click();
    EXPECT_EQ(dialog.FCompressType->currentWidget(), dialog.tsCustom);
    EXPECT_EQ(dialog.FCustomOptions->text(), QStringLiteral("--preset extreme"));
    // Applying a custom level also sets the quality to 0.
    EXPECT_EQ(dialog.FQuality->value(), 0);
    return QDialog::Accepted;
  }));
  // The stored custom level reads "$" plus its text, and the level stored with no text is an empty
  // field with value -1.
  EXPECT_EQ(S().CLList, QStringLiteral("!16973837!;;!50528259!;!$--preset extreme!;"));
  EXPECT_EQ(S().LevelTable.at(4).Value, -1);
}

TEST_F(DlgConfig, OptionPreviewFollowsTheLamePage) {
  Run([](TDlgConfig &dialog) {
    // The default preview is VBR level 1, quality 3, plus the first other option.
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("-V 1 -q 3 -S --noreplaygain"));
    dialog.FCompressType->setCurrentWidget(dialog.tsABR);
    dialog.FABRBitRate->setValue(96);
    // The lower bound needs its box checked before its slider is enabled and "-b 64" appears.
    dialog.FUseVBRLB->click();
    dialog.FVBRLB->setValue(64);
    EXPECT_TRUE(dialog.FVBRLB->isEnabled());
    EXPECT_EQ(dialog.StatusBar->currentMessage(),
              QStringLiteral("--abr 96 -b 64 -q 3 -S --noreplaygain"));
    dialog.FUseVBRUB->click();
    dialog.FVBRUB->setValue(256);
    // Clicking the first other option's box turns it off, and "-S --noreplaygain" leaves the
    // preview.
    dialog.FUseOtherOption1->click();
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("--abr 96 -b 64 -B 256 -q 3"));
    dialog.FCompressType->setCurrentWidget(dialog.tsCBR);
    // With no CBR preset selected, the preview uses "-b 128".
    dialog.FCBRPreset->setCurrentIndex(-1);
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("--cbr -b 128 -q 3"));
    dialog.FUseOtherOption2->click();
    dialog.FOtherOption2->setText(QStringLiteral("--tt x"));
    // setText clears the modified flag, so it is set again before editingFinished, as typing would
    // leave it.
    dialog.FOtherOption2->setModified(true);
    emit dialog.FOtherOption2->editingFinished();
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("--cbr -b 128 -q 3 --tt x"));
    dialog.FQuality->setValue(7);
    EXPECT_EQ(dialog.edtQuality->text(), QStringLiteral("7"));
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("--cbr -b 128 -q 7 --tt x"));
    // A text wider than the status bar is its hint too.
    dialog.FOtherOption2->setText(QString(400, u'x'));
    dialog.FOtherOption2->setModified(true);
    emit dialog.FOtherOption2->editingFinished();
    EXPECT_EQ(dialog.StatusBar->toolTip(), dialog.StatusBar->currentMessage());
    return QDialog::Rejected;
  });
}

TEST_F(DlgConfig, CharacterMapEditsRefuseForbiddenCharacters) {
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // Edit 4 starts with "？". Each forbidden ASCII character typed over the selection is refused
    // and the text stays.
    TCharMapEdit *edit = dialog.FC[4];
    EXPECT_EQ(edit->text(), QStringLiteral("？"));
    edit->setFocus();
    edit->selectAll();
    for (const char *typed : {"?", "*", "|", "\\", "/"}) {
      QTest::keyClicks(edit, QString::fromLatin1(typed));
      EXPECT_EQ(edit->text(), QStringLiteral("？")) << typed;
    }
    edit->clear();
    edit->insert(QStringLiteral("a?")); // a paste that holds one is refused whole
    EXPECT_EQ(edit->text(), QString());
    edit->insert(QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    // Two characters are accepted while typing, but leaving the edit cuts them to the first one.
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    // The emptied edit 0 is stored as a space, as the CharMap check below shows.
    dialog.FC[0]->clear();
    // The nine labels are the characters each edit stands in for.
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblC%1").arg(i + 1))->text(),
                QString(str::_env_default_charmap_inv.at(i)));
    return QDialog::Accepted;
  }));
  // Slot 0 holds the space from the emptied edit and slot 4 holds "a"; the other slots keep their
  // loaded characters.
  EXPECT_EQ(S().CharMap, QStringLiteral(" ／：＊a”＜＞｜"));
}

TEST_F(DlgConfig, RenameGridEnabling) {
  // Choice 1 with replacement off: the replace box and grid are disabled and the directory name
  // edit is enabled.
  store.LoadIni("[Output]\nOutputMP3DirSelection=1\nMP3DirNameReplace=0\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    EXPECT_FALSE(dialog.FMP3DirNameReplace->isEnabled());
    EXPECT_FALSE(dialog.FDirNameReplaceInfo->isEnabled());
    EXPECT_TRUE(dialog.FOutputMP3DirName->isEnabled());
    QTest::mouseClick(dialog.FOutputMP3DirSelection->Item(0), Qt::LeftButton);
    // Item 0 enables both, whatever the check box says ...
    EXPECT_TRUE(dialog.FMP3DirNameReplace->isEnabled());
    EXPECT_TRUE(dialog.FDirNameReplaceInfo->isEnabled());
    EXPECT_FALSE(dialog.FOutputMP3DirName->isEnabled());
    // ... until the check box is clicked.
    dialog.FMP3DirNameReplace->click();
    EXPECT_TRUE(dialog.FDirNameReplaceInfo->isEnabled());
    dialog.FMP3DirNameReplace->click();
    EXPECT_FALSE(dialog.FDirNameReplaceInfo->isEnabled());
    return QDialog::Accepted;
  }));
  // The click on item 0 is what OK stores as the directory choice.
  EXPECT_EQ(S().OutputMP3DirSelection, 0);
}

TEST_F(DlgConfig, RenameGridRowsAndUniqueNames) {
  ASSERT_TRUE(Run([this](TDlgConfig &dialog) {
    TRenameGrid *grid = dialog.FDirNameReplaceInfo;
    // The default store's grid holds one line.
    EXPECT_EQ(grid->Lines(), QStringList{QStringLiteral("^[EAC]=[MP3]")});
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("置換元文字列"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("置換後文字列"));
    grid->AddRow();
    // An empty row is left out when stored.
    grid->AddRow(); // left empty: not stored
    grid->item(1, 0)->setText(QStringLiteral("^[EAC]"));
    // Typing a key that an earlier row already has reports the error once and empties that cell.
    EXPECT_EQ(prompts.Errors, QStringList{str::Format(str::_err_s_DirNameReplaceKeyExists,
                                                      {QStringLiteral("^[EAC]")})});
    EXPECT_EQ(grid->item(1, 0)->text(), QString());
    grid->item(1, 0)->setText(QStringLiteral("(Disc"));
    grid->item(1, 1)->setText(QStringLiteral("[Disc"));
    return QDialog::Accepted;
  }));
  // The duplicate was refused, so the stored lines are the original one plus the row filled with
  // its fixed key.
  EXPECT_EQ(S().DirNameReplaceInfo,
            (QStringList{QStringLiteral("^[EAC]=[MP3]"), QStringLiteral("(Disc=[Disc")}));
  // Every row removed: the setting is emptied.
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // The replace box is clicked before the grid is used, and each Ctrl+Delete is preceded by
    // setCurrentCell(0, 0) so it acts on the first remaining row. Two presses remove both stored
    // lines.
    dialog.pgcMain->setCurrentWidget(dialog.tbsOutput);
    dialog.FMP3DirNameReplace->click();
    dialog.FDirNameReplaceInfo->setFocus();
    dialog.FDirNameReplaceInfo->setCurrentCell(0, 0);
    QTest::keyClick(dialog.FDirNameReplaceInfo, Qt::Key_Delete, Qt::ControlModifier);
    dialog.FDirNameReplaceInfo->setCurrentCell(0, 0);
    QTest::keyClick(dialog.FDirNameReplaceInfo, Qt::Key_Delete, Qt::ControlModifier);
    return QDialog::Accepted;
  }));
  EXPECT_TRUE(S().DirNameReplaceInfo.isEmpty());
}

// The cue code page field turns red for a name no converter knows; blank (detect) and a Windows
// number are good.
TEST_F(DlgConfig, CueCodePageFieldMarksUnknownNames) {
  Run([](TDlgConfig &dialog) {
    const struct {
      const char *text;
      bool invalid;
    } cases[] = {
        {"", false},          {"  ", false},          {"932", false}, {"windows-1251", false},
        {"Shift_JIS", false}, {"no-such-page", true}, {"99999", true}};
    for (const auto &c : cases) {
      dialog.FCueCodePage->setText(QString::fromUtf8(c.text));
      EXPECT_EQ(IsMarkedInvalid(dialog.FCueCodePage), c.invalid) << c.text;
    }
    return QDialog::Rejected;
  });
}

// OK refuses what would certainly fail a run, naming the field and showing it, marked red with
// the reason as its hint; once fixed, OK takes the settings.
TEST_F(DlgConfig, OKRefusesFieldsThatCannotWork) {
  // An empty file that is never made executable, so the LAME path check refuses it.
  const QString notExecutable = store.dir.filePath(QStringLiteral("lame.txt"));
  QFile(notExecutable).open(QIODevice::WriteOnly);
  struct TCase {
    const char *Name;
    std::function<QLineEdit *(TDlgConfig &)> Spoil;
    QString Caption, Reason, Good;
  };
  // Each case spoils one field, returns it, and names its caption, the reason shown and a value
  // that passes.
  const TCase cases[] = {
      {"directory template",
       [](TDlgConfig &d) {
         // Choice 1 enables the directory name edit, as the rename grid test shows. The index is
         // set and Clicked(1) is called so the enabling also happens.
         d.FOutputMP3DirSelection->SetItemIndex(1);
         d.FOutputMP3DirSelection->Clicked(1);
         d.FOutputMP3DirName->setText(QStringLiteral("%ATitle%%Bogus,\"x"));
         return d.FOutputMP3DirName;
       },
       cfgtxt::FOutputMP3DirName, cfgtxt::errTemplate, QStringLiteral("%ATitle%")},
      {"file template",
       [](TDlgConfig &d) {
         d.FOutputFileName->setText(QStringLiteral("%TrackNo,,,99%"));
         return d.FOutputFileName;
       },
       cfgtxt::FOutputFileName, cfgtxt::errTemplate, QStringLiteral("%TrackNo,,,02%")},
      {"code page",
       [](TDlgConfig &d) {
         d.FCueCodePage->setText(QStringLiteral("no-such-page"));
         return d.FCueCodePage;
       },
       cfgtxt::FCueCodePage, cfgtxt::errCodePage, QStringLiteral("windows-1251")},
      {"share of the shelf",
       [](TDlgConfig &d) {
         d.FShard->setText(QStringLiteral("4/3"));
         return d.FShard;
       },
       cfgtxt::FShard, cfgtxt::errShard, QStringLiteral("2/3")},
      {"lame path",
       [&](TDlgConfig &d) {
         d.FLamePath->setText(notExecutable);
         return d.FLamePath;
       },
       cfgtxt::FLamePath, cfgtxt::errLamePath, QStringLiteral("/bin/true")},
  };
  for (const TCase &c : cases) {
    prompts.Errors.clear();
    bool refused = false, shown = false, marked = false, hinted = false, taken = false;
    QString goodHint;
    Run([&](TDlgConfig &dialog) {
      // The run starts on the about page, so "shown" below proves the refused OK switched to the
      // page holding the field.
      dialog.pgcMain->setCurrentWidget(dialog.tbsAbout);
      QLineEdit *field = c.Spoil(dialog);
      dialog.btnOK->click();
      // A refused OK leaves the dialog visible with no Accepted result.
      refused = dialog.isVisible() && dialog.result() != QDialog::Accepted;
      shown = field->isVisibleTo(&dialog) && dialog.pgcMain->currentWidget()->isAncestorOf(field);
      marked = IsMarkedInvalid(field);
      hinted = field->toolTip() == c.Reason;
      // After the good value is set, the hint must no longer be the reason, and the second OK
      // closes with Accepted.
      field->setText(c.Good);
      goodHint = field->toolTip();
      dialog.btnOK->click();
      taken = dialog.result() == QDialog::Accepted;
      return dialog.result();
    });
    EXPECT_TRUE(refused) << c.Name;
    // Exactly one error per case, in the form "caption : reason".
    EXPECT_EQ(prompts.Errors, QStringList(c.Caption + " : " + c.Reason)) << c.Name;
    EXPECT_TRUE(shown) << c.Name;
    EXPECT_TRUE(marked) << c.Name;
    EXPECT_TRUE(hinted) << c.Name;
    EXPECT_NE(goodHint, c.Reason) << c.Name;
    EXPECT_TRUE(taken) << c.Name;
  }
  // Each field keeps the good value from its own case, since every run ends with OK.
  EXPECT_EQ(S().OutputMP3DirName, "%ATitle%");
  EXPECT_EQ(S().OutputFileName, "%TrackNo,,,02%");
  EXPECT_EQ(S().CueCodePage, "windows-1251");
  EXPECT_EQ(S().Shard, "2/3");
  EXPECT_EQ(S().LamePath, "/bin/true");
}

TEST_F(DlgConfig, EnablingRules) {
  Run([](TDlgConfig &dialog) {
    const struct {
      QCheckBox *box;
      std::vector<QWidget *> follow;
    } rules[] = {
        {dialog.FCheckCRC, {dialog.gbxSysCRC, dialog.FCRCType, dialog.FCRCCaption}},
        {dialog.FUseVBRLB, {dialog.FVBRLB, dialog.edtVBRLB}},
        {dialog.FUseVBRUB, {dialog.FVBRUB, dialog.edtVBRUB}},
        {dialog.FUseTagInfo, {dialog.FTagListCtrl, dialog.btnTagAdd}},
        {dialog.FUseACC, {dialog.FACCInfoCtrl, dialog.FAccMatchAsText, dialog.btnACCAdd}},
    };
    // Each box is clicked twice, so its widgets are checked both when it turns on and when it
    // turns off, whatever its starting state.
    for (const auto &rule : rules)
      for (int round = 0; round < 2; ++round) {
        rule.box->click();
        for (QWidget *w : rule.follow)
          EXPECT_EQ(w->isEnabled(), rule.box->isChecked()) << w->objectName().toStdString();
      }
    // Only home choice 1 enables the name edit and its browse button. The sequence returns to 1
    // after 0 to show it enables again.
    for (int item : {1, 2, 0, 1}) {
      QTest::mouseClick(dialog.FOutputHomeDirSelection->Item(item), Qt::LeftButton);
      EXPECT_EQ(dialog.FOutputHomeDirName->isEnabled(), item == 1);
      EXPECT_EQ(dialog.btnSelOutputHomeDir->isEnabled(), item == 1);
    }
    // Default is disabled on the about page only, which is PageAbout.
    for (int page = 0; page < 7; ++page) {
      dialog.pgcMain->setCurrentIndex(page);
      EXPECT_EQ(dialog.btnDefault->isEnabled(), page != TDlgConfig::PageAbout);
    }
    return QDialog::Rejected;
  });
}

TEST_F(DlgConfig, DefaultButtonResetsTheActiveSubPageOnly) {
  store.LoadIni(RichIni(store.dir.path()));
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    dialog.pgcMain->setCurrentWidget(dialog.tbsLame);
    dialog.pgcLameDetail->setCurrentWidget(dialog.tbsCompression);
    // Default on the compression sub-page resets the compression type to VBR and turns the lower
    // bound off. It restores the default level list, where CL2 is empty, and leaves LamePath
    // alone.
    dialog.btnDefault->click();
    EXPECT_EQ(dialog.FCompressType->currentWidget(), dialog.tsVBR);
    EXPECT_EQ(dialog.FLamePath->text(), QStringLiteral("/usr/bin/lame"));
    EXPECT_FALSE(dialog.FVBRLB->isEnabled());
    EXPECT_FALSE(dialog.FCL[1]->isEnabled());
    // The preview keeps RichIni's other options "-S" and "--ta x", because Default did not touch
    // that sub-page.
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QStringLiteral("-V 1 -q 3 -S --ta x"));
    dialog.pgcMain->setCurrentWidget(dialog.tbsID3Tag);
    dialog.pgcID3Tag->setCurrentWidget(dialog.tbsTagList);
    dialog.btnDefault->click();
    // Default on the tag list sub-page fills the list with its 15 default rows.
    EXPECT_EQ(dialog.FTagListCtrl->topLevelItemCount(), 15);
    dialog.pgcMain->setCurrentWidget(dialog.tbsLog);
    dialog.btnDefault->click();
    dialog.pgcMain->setCurrentWidget(dialog.tbsACC);
    dialog.btnDefault->click();
    // Default on the ACC page turns the coordinator off and disables the list, but keeps the two
    // readable rules.
    EXPECT_EQ(dialog.FACCInfoCtrl->topLevelItemCount(), 2);
    EXPECT_FALSE(dialog.FACCInfoCtrl->isEnabled());
    return QDialog::Accepted;
  }));
  // A settings object for a path nobody wrote is used here as the source of the default CLList and
  // TagList.
  TSettings defaults(store.dir.filePath(QStringLiteral("other")));
  EXPECT_EQ(S().CompressType, 2);
  EXPECT_EQ(S().Quality, 3);
  EXPECT_EQ(S().CLList, defaults.CLList);
  EXPECT_EQ(S().OtherOption2, QStringLiteral("--ta x")); // the other sub-page is untouched
  EXPECT_EQ(S().TagList, defaults.TagList);
  EXPECT_EQ(S().TagPadSize, 4096); // the Tag sub-page kept its (clamped) values
  // The Log page's Default turned LogCmdLine off but kept the log directory. ShowMenu stays on
  // because the System page was never reset.
  EXPECT_FALSE(S().LogCmdLine);
  EXPECT_EQ(S().LogDirName, QStringLiteral("/var/tmp/logs"));
  EXPECT_FALSE(S().UseACC);
  EXPECT_EQ(S().ACCInfo.size(), 2);
  EXPECT_TRUE(S().ShowMenu);
}

// The LAME chooser is Qt's own dialog: it lists the folders and the files that can be run, and
// nothing else, with the current path selected.
TEST_F(DlgConfig, LameChooserListsFoldersAndExecutables) {
  // In the folder: a subfolder, two executable scripts and a readme that is left without execute
  // permission. The chooser should show all but the readme.
  const QString bin = store.dir.filePath(QStringLiteral("bin"));
  QDir().mkpath(bin + QStringLiteral("/sub"));
  for (const char *name : {"lame", "readme.txt", "other-tool"}) {
    QFile file(bin + u'/' + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (QLatin1String(name) != QLatin1String("readme.txt"))
      file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  }
  QFileDialog dialog;
  SetUpLameChooser(dialog, bin + QStringLiteral("/lame"));
  dialog.show();
  // "listView" is the list inside Qt's own file dialog.
  auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  QStringList listed;
  // Gathers and sorts the names under the view's root, so the check does not depend on listing
  // order.
  const auto names = [&] {
    listed.clear();
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
      listed << list->model()->index(r, 0, root).data().toString();
    listed.sort();
    return listed;
  };
  // The file system model fills in after the dialog shows, so events are run until at least three
  // names appear or ten seconds pass.
  EXPECT_TRUE(WaitFor([&] { return names().size() >= 3; }, 10000))
      << listed.join(u' ').toStdString();
  EXPECT_EQ(names(), QStringList({"lame", "other-tool", "sub"}));
  EXPECT_EQ(dialog.directory().absolutePath(), QDir(bin).absolutePath());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lameの指定"));
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  dialog.reject();
}

TEST_F(DlgConfig, ChoosersFillTheirEdits) {
  const QString logs = store.dir.filePath(QStringLiteral("logs"));
  QDir().mkpath(logs);
  // Programs that can run: one with a short path, one with a path too long for the field.
  const QString shortLame = store.dir.filePath(QStringLiteral("lame"));
  // Two 120-character path parts make a path far too long for the edit, so it gets the path as its
  // hint.
  const QString longDir = store.dir.filePath(QString(120, u'x') + u'/' + QString(120, u'y'));
  QDir().mkpath(longDir);
  const QString longLame = longDir + QStringLiteral("/lame");
  for (const QString &path : {shortLame, longLame}) {
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  }
  ASSERT_TRUE(Run([&](TDlgConfig &dialog) {
    dialog.pgcMain->setCurrentWidget(dialog.tbsLame);
    // "/t/lame" is not a runnable program; the path is still put in the edit, with the reason as
    // its hint.
    prompts.ChosenFile = QStringLiteral("/t/lame");
    dialog.btnLameSelect->click();
    // A path that is no program: the hint says so.
    EXPECT_EQ(dialog.FLamePath->toolTip(), cfgtxt::errLamePath);
    prompts.ChosenFile = shortLame;
    dialog.btnLameSelect->click();
    EXPECT_EQ(dialog.FLamePath->text(), shortLame);
    // The hint shows a path only when it does not fit.
    EXPECT_TRUE(dialog.FLamePath->toolTip().isEmpty()) << dialog.FLamePath->toolTip().toStdString();
    prompts.ChosenFile = longLame;
    dialog.btnLameSelect->click();
    EXPECT_EQ(dialog.FLamePath->toolTip(), dialog.FLamePath->text());
    prompts.ChosenFile.clear();
    // An empty chosen file stands for a cancelled chooser, and the edit keeps the long path.
    dialog.btnLameSelect->click(); // cancelled: nothing changes
    EXPECT_FALSE(dialog.FLamePath->text().isEmpty());

    // The browse button is enabled only with home choice 1, so that choice is clicked first.
    QTest::mouseClick(dialog.FOutputHomeDirSelection->Item(1), Qt::LeftButton);
    prompts.ChosenDirectory = store.dir.path();
    dialog.btnSelOutputHomeDir->click();
    EXPECT_EQ(dialog.FOutputHomeDirName->text(), store.dir.path());

    // The typed folder does not exist. The directory chooser is started from "logs", its nearest
    // existing parent.
    dialog.FLogDirName->setText(logs + QStringLiteral("/2024/missing"));
    prompts.ChosenDirectory = logs;
    dialog.btnSelectLogDir->click();
    EXPECT_EQ(dialog.FLogDirName->text(), logs);
    return QDialog::Accepted;
  }));
  // Only the two directory choosers record captions, in the order they were opened.
  EXPECT_EQ(prompts.DirectoryCaptions,
            (QStringList{str::_txt_OutputHomeDirSel, str::_txt_LogDirectorySel}));
  EXPECT_EQ(prompts.DirectoryStarts.at(1), logs); // the nearest folder that exists
  EXPECT_EQ(S().OutputHomeDirName, store.dir.path());
  EXPECT_EQ(S().OutputHomeDirSelection, 1);
  EXPECT_EQ(S().LogDirName, logs);
}

TEST_F(DlgConfig, AboutPageShowsTheProgramsVersionBlock) {
  // The dialog is only constructed, not run; the about page is filled at construction.
  TDlgConfig dialog(nullptr, S(), prompts);
  EXPECT_EQ(dialog.FProductName->text(), QStringLiteral("quarrow"));
  EXPECT_EQ(dialog.FFileVersion->text(), QStringLiteral(QUARROW_TEST_VERSION));
  EXPECT_TRUE(dialog.FLegalCopyright->text().startsWith(QStringLiteral("Copyright")));
  EXPECT_TRUE(dialog.FProductName->font().bold());
  EXPECT_FALSE(dialog.FIcon->pixmap().isNull());
  EXPECT_TRUE(dialog.FMail->isHidden());
  EXPECT_TRUE(dialog.lblMail->isHidden());
  // Activating the home page link goes through prompts.Opened, which records the address.
  emit dialog.FHP->linkActivated(QStringLiteral("https://example.org/quarrow"));
  EXPECT_EQ(prompts.Opened, QStringList{QStringLiteral("https://example.org/quarrow")});
}

TEST_F(DlgConfig, CaptionsOfThePages) {
  TDlgConfig dialog(nullptr, S(), prompts);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("環境設定"));
  const char *pages[] = {"システム", "Lame設定",           "出力",          "ID3タグ",
                         "ログ",     "圧縮コーディネータ", "バージョン情報"};
  ASSERT_EQ(dialog.pgcMain->count(), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(dialog.pgcMain->tabText(i), QString::fromUtf8(pages[i]));
  EXPECT_TRUE(dialog.btnOK->isDefault());
  // The 14 CBR presets put "128" at index 8 and "320" at index 13, the clamp target for CBRPreset
  // 20 above.
  EXPECT_EQ(dialog.FCBRPreset->count(), 14);
  EXPECT_EQ(dialog.FCBRPreset->itemText(8), QStringLiteral("128"));
  // v2.3 offers three text codes and v2.4 at least four, which is why code 3 is out of range only
  // for v2.3.
  EXPECT_EQ(dialog.FTagTextCodeV23->count(), 3);
  EXPECT_EQ(dialog.FTagTextCodeV24->itemText(3), QStringLiteral("UTF-8"));
  EXPECT_EQ(dialog.FCRCCaption->toolTip(),
            QStringLiteral(
                "EACのログファイルで、CRCデータの直前にある文字列候補をセミコロンで区切って指定"));
  // Every control the settings name is there under its name.
  for (const char *name : {"FUseCueMacro",
                           "FCueDialect",
                           "FCueCodePage",
                           "FParallelTracks",
                           "FUpdateMode",
                           "FShard",
                           "FCRCType",
                           "FLamePath",
                           "FCompressType",
                           "tsCustom",
                           "ledABRBitRate",
                           "edtVBRLevel",
                           "edtQuality",
                           "edtVBRLB",
                           "edtVBRUB",
                           "sbtCLMode",
                           "FCL5",
                           "FOtherOption2",
                           "FOutputHomeDirSelection",
                           "FDirNameReplaceInfo",
                           "FC9",
                           "btnTagImport",
                           "pgcID3Type",
                           "edtTagVerMN23",
                           "edtTagVerMN24",
                           "ledTagPadSize",
                           "FTagListCtrl",
                           "btnTagDown",
                           "FLogDirName",
                           "btnSelectLogDir",
                           "FACCInfoCtrl",
                           "btnACCDelAll",
                           "sttACCNote",
                           "FHP"})
    EXPECT_NE(dialog.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
  // These maxima and minima are the bounds the clamping tests rely on, for example ABR 4 becoming
  // 8 and padding 5000 becoming 4096.
  EXPECT_EQ(dialog.FABRBitRate->minimum(), 8);
  EXPECT_EQ(dialog.FABRBitRate->maximum(), 320);
  EXPECT_EQ(dialog.FTagPadSize->maximum(), 4096);
  EXPECT_EQ(dialog.FTagVerMNV24->maximum(), 254);
  EXPECT_EQ(dialog.FQuality->maximum(), 9);
  EXPECT_EQ(dialog.FVBRLevel->maximum(), 10);
}

// Tag settings files -----------------------------------------------------------------------------

TEST_F(DlgConfig, ExportThenImportGivesTheSameControls) {
  const QString file = store.dir.filePath(QStringLiteral("tags.i3t"));
  store.LoadIni(RichIni(store.dir.path()));
  // Takes a snapshot of exactly the controls the tag settings file carries, compared as a whole
  // with the defaulted ==.
  struct TPage {
    bool use, termNull, v24;
    int rev23, rev24, code23, code24, pad;
    QStringList rows;
    bool operator==(const TPage &) const = default;
  };
  auto pageOf = [](TDlgConfig &d) {
    QStringList rows;
    for (int i = 0; i < d.FTagListCtrl->topLevelItemCount(); ++i)
      rows << d.FTagListCtrl->topLevelItem(i)->text(0) + u'|' +
                  d.FTagListCtrl->topLevelItem(i)->text(1);
    return TPage{d.FUseTagInfo->isChecked(),
                 d.FTagTermNull->isChecked(),
                 d.pgcID3Type->currentWidget() == d.tbsID3v24,
                 d.FTagVerMNV23->value(),
                 d.FTagVerMNV24->value(),
                 d.FTagTextCodeV23->currentIndex(),
                 d.FTagTextCodeV24->currentIndex(),
                 d.FTagPadSize->value(),
                 rows};
  };
  ASSERT_TRUE(Run([&](TDlgConfig &dialog) {
    prompts.ChosenFile = file;
    // Export comes first, so the file holds the page as loaded from RichIni, without the broken
    // tag entry.
    dialog.btnTagExport->click();
    const TPage exported = pageOf(dialog);
    // Change everything, then import the file back.
    dialog.FUseTagInfo->click();
    dialog.FTagTermNull->click();
    dialog.pgcID3Type->setCurrentWidget(dialog.tbsID3v23);
    dialog.FTagVerMNV23->setValue(9);
    dialog.FTagVerMNV24->setValue(9);
    dialog.FTagTextCodeV23->setCurrentIndex(0);
    dialog.FTagTextCodeV24->setCurrentIndex(0);
    dialog.FTagPadSize->setValue(1);
    dialog.FTagListCtrl->clear();
    // This box is clicked but not stored in the file, so the import must leave it as clicked.
    dialog.FTagNoEmptyTag->click(); // not part of the file
    dialog.btnTagImport->click();
    EXPECT_EQ(pageOf(dialog), exported);
    EXPECT_FALSE(dialog.FTagNoEmptyTag->isChecked());
    // After an import that restores the exported rows, the list does not count as changed.
    EXPECT_FALSE(dialog.TagListChanged());
    return QDialog::Accepted;
  }));
  // The two file prompts are recorded as a save for the export, then an open for the import.
  EXPECT_EQ(prompts.TagFileSaves, (QList<bool>{true, false}));
  EXPECT_TRUE(prompts.Errors.isEmpty());
  EXPECT_EQ(S().TagList,
            (QStringList{QStringLiteral("!TALB!;!%ATitle%!"), QStringLiteral("!TIT2!;!%Title%!")}));
}

TEST_F(DlgConfig, ImportTakesWhatTheFileHolds) {
  const QString file = store.dir.filePath(QStringLiteral("odd.i3t"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The file holds one v2.3 revision out of range, a valid v2.4 revision, an out-of-range text
  // code, padding above its maximum and a broken tag entry.
  out.write("[Tag]\nTagVerMNV23=300\nTagVerMNV24=7\nTagTextCodeV24=7\nTagPadSize=9999\n"
            "[TagList]\nItem0=!TPE1!;!%Performer%!\nItem1=!broken\n");
  out.close();
  Run([&](TDlgConfig &dialog) {
    dialog.FTagVerMNV23->setValue(5);
    dialog.FUseTagInfo->click();
    prompts.ChosenFile = file;
    dialog.btnTagImport->click();
    // The out-of-range revision 300 is not taken, so the control keeps the 5 set before.
    // TagPadSize 9999 is clamped to 4096.
    EXPECT_EQ(dialog.FTagVerMNV23->value(), 5);
    EXPECT_EQ(dialog.FTagVerMNV24->value(), 7);
    EXPECT_EQ(dialog.FTagTextCodeV24->currentIndex(), 1);
    EXPECT_EQ(dialog.FTagPadSize->value(), 4096);
    // The tag box, turned off before the import, ends checked and the Add button enabled, although
    // the file has no UseTagInfo key.
    EXPECT_TRUE(dialog.FUseTagInfo->isChecked());
    EXPECT_TRUE(dialog.btnTagAdd->isEnabled());
    // Only the readable tag entry becomes a row.
    EXPECT_EQ(dialog.FTagListCtrl->topLevelItemCount(), 1);
    return QDialog::Rejected;
  });
}

TEST_F(DlgConfig, TagFilesThatFailChangeNothing) {
  const QString missing = store.dir.filePath(QStringLiteral("missing.i3t"));
  const QString unwritable = store.dir.filePath(QStringLiteral("no/such/dir/tags.i3t"));
  Run([&](TDlgConfig &dialog) {
    dialog.FTagPadSize->setValue(100);
    prompts.ChosenFile = missing;
    dialog.btnTagImport->click();
    EXPECT_EQ(prompts.Errors.size(), 1);
    // The error names the missing file in native separators. Neither the pad size nor the 15
    // default rows change.
    EXPECT_TRUE(prompts.Errors.value(0).contains(QDir::toNativeSeparators(missing)));
    EXPECT_EQ(dialog.FTagPadSize->value(), 100);
    EXPECT_EQ(dialog.FTagListCtrl->topLevelItemCount(), 15);

    prompts.ChosenFile = unwritable;
    // The folder for the export does not exist, so it fails with a second error and creates no
    // file.
    dialog.btnTagExport->click();
    EXPECT_EQ(prompts.Errors.size(), 2);
    EXPECT_FALSE(QFile::exists(unwritable));

    // A folder where the file should be cannot be read either.
    prompts.ChosenFile = store.dir.path();
    dialog.btnTagImport->click();
    EXPECT_EQ(prompts.Errors.size(), 3);
    EXPECT_EQ(dialog.FTagListCtrl->topLevelItemCount(), 15);

    // Cancelling the file dialog does nothing.
    prompts.ChosenFile.clear();
    // An empty chosen file stands for a cancelled chooser: neither button reports an error, and
    // the dialog stays open.
    dialog.btnTagImport->click();
    dialog.btnTagExport->click();
    EXPECT_EQ(prompts.Errors.size(), 3);
    EXPECT_TRUE(dialog.isVisible());
    return QDialog::Rejected;
  });
}

} // namespace
