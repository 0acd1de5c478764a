// TDlgConfig offscreen, the ID3 page's cover picture and ReplayGain sub-page: fill and clamping,
// copy back on OK, the enabling rules, and the Default button of that sub-page.
#include "ui/config/dlgconfig.h"

#include "configtestkit.h"
#include "ui/config/formparts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using DlgConfigCover = TConfigDialogTest;

// Values that are out of range are clamped when the dialog is filled. OK then writes the clamped
// values back, not the stored ones.
TEST_F(DlgConfigCover, FillClampsAndOKCopiesBack) {
  store.LoadIni("[Tag]\nUseCoverArt=0\nCoverMaxSide=20000\nCoverFileNames= jacket ;*front*\n"
                "CopyCoverArt=1\nReplayGain=7\nReplayGainTruePeak=1\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    // The cover picture and ReplayGain sub-page is the third tab, index 2, of the ID3 page.
    EXPECT_EQ(dialog.pgcID3Tag->indexOf(dialog.tbsTagExtra), 2);
    EXPECT_FALSE(dialog.FUseCoverArt->isChecked());
    // The stored 20000 is above the spin box's maximum, so the box shows CoverMaxSideLimit.
    EXPECT_EQ(dialog.FCoverMaxSide->value(), TDlgConfig::CoverMaxSideLimit);
    // The store keeps no blanks around a value.
    EXPECT_EQ(dialog.FCoverFileNames->text(), QStringLiteral("jacket ;*front*"));
    EXPECT_TRUE(dialog.FCopyCoverArt->isChecked());
    // Copy cover art keeps its checked state but is disabled, because UseCoverArt=0 turns off all
    // the cover fields.
    EXPECT_FALSE(dialog.FCopyCoverArt->isEnabled());
    // ReplayGain has three items (indices 0 to 2), so the stored 7 shows as the last one, 2.
    EXPECT_EQ(dialog.FReplayGain->ItemIndex(), 2);
    EXPECT_TRUE(dialog.FReplayGainTruePeak->isChecked());
    return QDialog::Accepted;
  }));
  // Accepting without edits still replaces the stored 20000 with the clamped limit and 7 with 2.
  EXPECT_FALSE(S().UseCoverArt);
  EXPECT_EQ(S().CoverMaxSide, TDlgConfig::CoverMaxSideLimit);
  EXPECT_EQ(S().CoverFileNames, QStringLiteral("jacket ;*front*"));
  EXPECT_TRUE(S().CopyCoverArt);
  EXPECT_EQ(S().ReplayGain, 2);
  EXPECT_TRUE(S().ReplayGainTruePeak);

  // The user's changes reach the settings with OK, not with Cancel.
  auto edit = [](TDlgConfig &dialog) {
    dialog.pgcMain->setCurrentWidget(dialog.tbsID3Tag);
    dialog.pgcID3Tag->setCurrentWidget(dialog.tbsTagExtra);
    // Turning cover art on first enables the other cover fields, so the edits below are applied to
    // enabled widgets.
    dialog.FUseCoverArt->click();
    dialog.FCoverMaxSide->setValue(600);
    dialog.FCoverFileNames->setText(QStringLiteral("ジャケット"));
    // Copy cover art was checked, so this click clears it, which is why it reads false after OK.
    dialog.FCopyCoverArt->click();
    // Choosing item 1 keeps true peak enabled, so the next click flips it from checked to
    // unchecked.
    qobject_cast<QAbstractButton *>(dialog.FReplayGain->Item(1))->click();
    dialog.FReplayGainTruePeak->click();
  };
  // Run reports false for a rejected dialog, and the settings must still hold the values from the
  // last OK.
  ASSERT_FALSE(Run([&](TDlgConfig &dialog) {
    edit(dialog);
    return QDialog::Rejected;
  }));
  EXPECT_FALSE(S().UseCoverArt);
  EXPECT_EQ(S().ReplayGain, 2);
  ASSERT_TRUE(Run([&](TDlgConfig &dialog) {
    edit(dialog);
    return QDialog::Accepted;
  }));
  EXPECT_TRUE(S().UseCoverArt);
  EXPECT_EQ(S().CoverMaxSide, 600);
  EXPECT_EQ(S().CoverFileNames, QStringLiteral("ジャケット"));
  EXPECT_FALSE(S().CopyCoverArt);
  EXPECT_EQ(S().ReplayGain, 1);
  EXPECT_FALSE(S().ReplayGainTruePeak);
  // A negative store value shows as 0 (keep every picture as it is).
  S().CoverMaxSide = -5;
  S().ReplayGain = -1;
  // Below the range, CoverMaxSide -5 becomes 0 and ReplayGain -1 becomes index 0.
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    EXPECT_EQ(dialog.FCoverMaxSide->value(), 0);
    EXPECT_EQ(dialog.FReplayGain->ItemIndex(), 0);
    return QDialog::Accepted;
  }));
  EXPECT_EQ(S().CoverMaxSide, 0);
  EXPECT_EQ(S().ReplayGain, 0);
}

TEST_F(DlgConfigCover, EnablingRules) {
  Run([](TDlgConfig &dialog) {
    dialog.pgcMain->setCurrentWidget(dialog.tbsID3Tag);
    dialog.pgcID3Tag->setCurrentWidget(dialog.tbsTagExtra);
    // Two clicks test both checked states, whatever the default state is.
    for (int round = 0; round < 2; ++round) {
      dialog.FUseCoverArt->click();
      for (QWidget *w : {static_cast<QWidget *>(dialog.FCoverMaxSide),
                         static_cast<QWidget *>(dialog.FCoverFileNames),
                         static_cast<QWidget *>(dialog.FCopyCoverArt)})
        EXPECT_EQ(w->isEnabled(), dialog.FUseCoverArt->isChecked())
            << w->objectName().toStdString();
    }
    // The order 1, 0, 2, 0 returns to item 0 from each non-zero item, so true peak must be
    // disabled again each time.
    for (int item : {1, 0, 2, 0}) {
      qobject_cast<QAbstractButton *>(dialog.FReplayGain->Item(item))->click();
      EXPECT_EQ(dialog.FReplayGain->ItemIndex(), item);
      EXPECT_EQ(dialog.FReplayGainTruePeak->isEnabled(), item != 0);
    }
    return QDialog::Rejected;
  });
}

TEST_F(DlgConfigCover, DefaultButtonResetsOnlyThisSubPage) {
  store.LoadIni("[Tag]\nUseCoverArt=0\nCoverMaxSide=300\nCoverFileNames=x\nCopyCoverArt=1\n"
                "ReplayGain=2\nReplayGainTruePeak=1\nTagPadSize=10\n");
  ASSERT_TRUE(Run([](TDlgConfig &dialog) {
    dialog.pgcMain->setCurrentWidget(dialog.tbsID3Tag);
    dialog.pgcID3Tag->setCurrentWidget(dialog.tbsTagExtra);
    // Default resets only the fields of the sub-page that is current, so that sub-page is selected
    // first.
    dialog.btnDefault->click();
    EXPECT_TRUE(dialog.FUseCoverArt->isChecked());
    EXPECT_TRUE(dialog.FCoverMaxSide->isEnabled());
    // The default ReplayGain is 0, which disables true peak.
    EXPECT_FALSE(dialog.FReplayGainTruePeak->isEnabled());
    return QDialog::Accepted;
  }));
  // Settings read from a file that was never written give the defaults, which the file-name
  // pattern is compared against.
  const TSettings defaults(store.dir.filePath(QStringLiteral("other")));
  EXPECT_TRUE(S().UseCoverArt);
  EXPECT_EQ(S().CoverMaxSide, 1000);
  EXPECT_EQ(S().CoverFileNames, defaults.CoverFileNames);
  EXPECT_FALSE(S().CopyCoverArt);
  EXPECT_EQ(S().ReplayGain, 0);
  EXPECT_FALSE(S().ReplayGainTruePeak);
  EXPECT_EQ(S().TagPadSize, 10); // the Tag sub-page kept its value
}

TEST_F(DlgConfigCover, Captions) {
  Run([](TDlgConfig &dialog) {
    EXPECT_EQ(dialog.pgcID3Tag->tabText(2), QStringLiteral("カバー画像/ReplayGain"));
    EXPECT_EQ(dialog.gbxCoverArt->title(), QStringLiteral("カバー画像"));
    // Three choices match the clamping of ReplayGain to indices 0 to 2.
    EXPECT_EQ(dialog.FReplayGain->Count(), 3);
    // Each widget must be found by its object name, since lookups like this one rely on it.
    for (const char *name : {"FUseCoverArt", "FCoverMaxSide", "edtCoverMaxSide", "FCoverFileNames",
                             "FCopyCoverArt", "FReplayGain", "FReplayGainTruePeak"})
      EXPECT_NE(dialog.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    return QDialog::Rejected;
  });
}

} // namespace
