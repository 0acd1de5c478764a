// TDlgACCDef offscreen: the page and row a macro name opens on, the text macros the lists offer,
// the condition and level setters, the red marks and the OK button.
#include "ui/config/dlgacc.h"

#include "configtestkit.h"
#include "macros/catalogue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The widget application is made once for the suite, and each test gets its own settings store for
// the dialogs it builds.
class DlgACCDef : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  TSettingsFixture store;
};

// Gives the first selected row of a list, or null when none is selected.
QTreeWidgetItem *Selected(const QTreeWidget *list) {
  const auto rows = list->selectedItems();
  return rows.isEmpty() ? nullptr : rows.constFirst();
}

// Each case opens a fresh dialog on a name. It checks which page comes up, which list row is
// selected or what the user edit holds, and whether OK is enabled.
TEST_F(DlgACCDef, MacroNameChoosesPageAndRow) {
  const struct {
    const char *name;
    int page;
    const char *row;      // the selected row of the page's list, or null
    const char *userText; // the text of the user macro edit on page 3
  } cases[] = {
      {"Genre", TDlgACCDef::PagePriority, "Genre", nullptr},
      {"genre", TDlgACCDef::PagePriority, "Genre", nullptr},
      {"ATitle", TDlgACCDef::PageAlbum, "ATitle", nullptr},
      {"MyKey", TDlgACCDef::PageUser, nullptr, "MyKey"},
      // A number macro is not offered in the lists: it lands on the user page.
      {"TrackNo", TDlgACCDef::PageUser, nullptr, "TrackNo"},
      {"1Genre", TDlgACCDef::PageUser, nullptr, ""},
      {"", TDlgACCDef::PageUser, nullptr, ""},
  };
  // A new dialog per case, so a selection or page left by one case cannot carry into the next.
  for (const auto &c : cases) {
    TDlgACCDef dialog(nullptr, *store.settings);
    dialog.SetMacroName(QString::fromUtf8(c.name));
    // Keywords are set so that OK depends only on the macro name.
    dialog.SetKeywords(QStringLiteral("Rock"));
    EXPECT_EQ(dialog.pgcMacro->currentIndex(), c.page) << c.name;
    if (c.row) {
      // Indexed by page number, so the lists are in album, track, priority order, matching the
      // page constants used in the cases.
      QTreeWidget *lists[] = {dialog.FMacroAL, dialog.FMacroTL, dialog.FMacroPR};
      QTreeWidgetItem *row = Selected(lists[c.page]);
      ASSERT_NE(row, nullptr) << c.name;
      EXPECT_EQ(row->text(0), QString::fromUtf8(c.row));
      // MacroName returns the list's spelling: "genre" comes back as "Genre".
      EXPECT_EQ(dialog.MacroName(), QString::fromUtf8(c.row));
      EXPECT_EQ(dialog.sttMacroName->text(),
                QStringLiteral("マクロ %") + QString::fromUtf8(c.row) + QStringLiteral("% が"));
    } else {
      EXPECT_EQ(dialog.FUserMacroName->text(), QString::fromUtf8(c.userText)) << c.name;
    }
    // OK is on when a list row was found, or when the user edit holds a valid name. "TrackNo"
    // passes the name check although no list offers it; "1Genre" and "" leave the edit empty.
    const bool valid = c.row || IsValidMacroName(QString::fromUtf8(c.userText));
    EXPECT_EQ(dialog.btnOK->isEnabled(), valid) << c.name;
  }
}

// The expected lists come from the catalogue: each text-type macro under its scope, in catalogue
// order. Each shown row must also have a description in column 1.
TEST_F(DlgACCDef, ListsOfferTheTextMacrosOfEachLevel) {
  TDlgACCDef dialog(nullptr, *store.settings);
  QTreeWidget *lists[] = {dialog.FMacroAL, dialog.FMacroTL, dialog.FMacroPR};
  QStringList expected[3];
  for (const auto &[name, info] : ListMacroDefinitions())
    if (info.Type == mtText)
      expected[info.Scope] << name;
  for (int level = 0; level < 3; ++level) {
    QStringList shown;
    for (int i = 0; i < lists[level]->topLevelItemCount(); ++i) {
      shown << lists[level]->topLevelItem(i)->text(0);
      EXPECT_FALSE(lists[level]->topLevelItem(i)->text(1).isEmpty());
    }
    EXPECT_EQ(shown, expected[level]) << level;
    EXPECT_FALSE(shown.isEmpty());
  }
  EXPECT_EQ(dialog.FMacroAL->headerItem()->text(0), QStringLiteral("マクロ名"));
  EXPECT_EQ(dialog.FMacroAL->headerItem()->text(1), QStringLiteral("説  明"));
  EXPECT_EQ(dialog.FMacroAL->columnWidth(0), 160);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("圧縮コーディネータ処理条件"));
  EXPECT_EQ(dialog.pgcMacro->tabText(3), QStringLiteral("ユーザ定義マクロ"));
}

// A new rule opens on the album page with nothing selected, the first condition and no level
// chosen (index -1 of five). OK is off and the empty keyword edit is marked red.
TEST_F(DlgACCDef, NewRuleNeedsARowAndAKeyword) {
  TDlgACCDef dialog(nullptr, *store.settings);
  dialog.show();
  EXPECT_EQ(dialog.pgcMacro->currentIndex(), TDlgACCDef::PageAlbum);
  EXPECT_EQ(Selected(dialog.FMacroAL), nullptr);
  EXPECT_EQ(dialog.FCondition->currentIndex(), 0);
  EXPECT_EQ(dialog.FCL->currentIndex(), -1);
  EXPECT_EQ(dialog.FCL->count(), 5);
  EXPECT_EQ(dialog.FCL->itemText(0), QStringLiteral("CL1"));
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_EQ(dialog.FKeyword->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_TRUE(dialog.sttMacroName->text().isEmpty());

  // A row alone fills the sentence, but OK still waits for a keyword.
  dialog.FMacroAL->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_FALSE(dialog.sttMacroName->text().isEmpty());
  dialog.FKeyword->setText(QStringLiteral("Jazz"));
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_NE(dialog.FKeyword->palette().color(QPalette::Base), QColor(Qt::red));
  // No level chosen: the rule comes back with level 0.
  EXPECT_EQ(dialog.Level(), 0);

  // To a list page without a selected row: OK off, the sentence gone.
  dialog.pgcMacro->setCurrentIndex(TDlgACCDef::PageTrack);
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_TRUE(dialog.sttMacroName->text().isEmpty());

  // The user page marks an invalid name red.
  dialog.pgcMacro->setCurrentIndex(TDlgACCDef::PageUser);
  // A space makes the user macro name invalid, so the edit turns red and OK goes off.
  dialog.FUserMacroName->setText(QStringLiteral("my key"));
  EXPECT_EQ(dialog.FUserMacroName->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  dialog.FUserMacroName->setText(QStringLiteral("MyKey"));
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_EQ(dialog.sttMacroName->text(), QStringLiteral("マクロ %MyKey% が"));
}

// Each condition character selects its item, and an unknown or null character falls back to item
// 0, '='. Levels 1 to 5 are taken as given, and any value outside them reads back as 3 even right
// after 5 was set.
TEST_F(DlgACCDef, ConditionAndLevelSetters) {
  TDlgACCDef dialog(nullptr, *store.settings);
  const struct {
    QChar set;
    int item;
    QChar back;
  } conditions[] = {{u'=', 0, u'='}, {u'^', 1, u'^'}, {u'$', 2, u'$'},
                    {u'>', 3, u'>'}, {u'x', 0, u'='}, {QChar(), 0, u'='}};
  for (const auto &c : conditions) {
    dialog.SetCondition(c.set);
    EXPECT_EQ(dialog.FCondition->currentIndex(), c.item) << int(c.set.unicode());
    EXPECT_EQ(dialog.ConditionChar(), c.back);
  }
  EXPECT_EQ(dialog.FCondition->itemText(3), QStringLiteral("を含む"));
  for (const auto &[set, level] : {std::pair{1, 1}, {5, 5}, {0, 3}, {7, 3}, {-1, 3}}) {
    dialog.SetLevel(set);
    EXPECT_EQ(dialog.Level(), level) << set;
  }
}

} // namespace
