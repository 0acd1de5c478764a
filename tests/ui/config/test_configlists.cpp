// The settings dialog's list pages offscreen: the tag list and the rule list, their rows and the
// strings behind them, editing through the tag and rule dialogs, deleting with the question,
// moving, "全削除", keyword normalisation and the enabling of their buttons.
#include "ui/config/dlgacc.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/dlgid3tag.h"

#include "configtestkit.h"
#include "messages/str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using ConfigLists = TConfigDialogTest;

// Joins every column of each top-level row with '|', so a two-column row reads like
// "TALB|%ATitle%" and a row with empty cells reads "|". A whole list can then be compared with one
// QStringList.
QStringList Rows(const QTreeWidget *list) {
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
      cells << list->topLevelItem(i)->text(c);
    rows << cells.join(u'|');
  }
  return rows;
}

// Clears first so exactly one row is selected. The move and delete buttons act on that single row.
void Select(QTreeWidget *list, int index) {
  list->clearSelection();
  list->topLevelItem(index)->setSelected(true);
}

// Gives -1 when nothing is selected, otherwise the index of the first selected row.
int SelectedIndex(const QTreeWidget *list) {
  const auto rows = list->selectedItems();
  return rows.isEmpty() ? -1 : list->indexOfTopLevelItem(rows.constFirst());
}

// Five stored entries, of which the list reads four. "!broken" is dropped, "plain" has no fields
// and shows as an empty row, Item3 carries a third field the list does not show, and Item4 is the
// "@" form of a name.
const QByteArray TagIni = "[TagList]\nItem0=!TALB!;!%ATitle%!\nItem1=!broken\nItem2=plain\n"
                          "Item3=!TIT2!;!%Title%!;!extra!\nItem4=!@TRCK!;!%TrackNo%!\n";

// Rows start as read from TagIni. Up and Down do nothing at the ends, delete asks first, and
// turning the tag box off disables the whole page.
TEST_F(ConfigLists, TagRowsMoveAndDelete) {
  store.LoadIni(TagIni);
  ASSERT_TRUE(Run([this](TDlgConfig &d) {
    // The unreadable definition is gone; one without fields is an empty row.
    EXPECT_EQ(Rows(d.FTagListCtrl),
              (QStringList{"TALB|%ATitle%", "|", "TIT2|%Title%", "@TRCK|%TrackNo%"}));
    EXPECT_EQ(d.FTagListCtrl->headerItem()->text(0), QStringLiteral("タグ名[.拡張名]"));
    EXPECT_FALSE(d.btnTagEdit->isEnabled());
    EXPECT_TRUE(d.btnTagAdd->isEnabled());

    d.btnTagUp->click(); // nothing selected: nothing moves
    // Row 0 is first, so Up is disabled. Clicking a disabled QPushButton does nothing, which is
    // why TagListChanged stays false below.
    Select(d.FTagListCtrl, 0);
    EXPECT_FALSE(d.btnTagUp->isEnabled());
    EXPECT_TRUE(d.btnTagDown->isEnabled());
    d.btnTagUp->click();
    EXPECT_FALSE(d.TagListChanged());
    // Row 3 is last, so Down is disabled and the click leaves the list as it was.
    Select(d.FTagListCtrl, 3);
    EXPECT_FALSE(d.btnTagDown->isEnabled());
    d.btnTagDown->click();
    EXPECT_FALSE(d.TagListChanged());

    // Moving "@TRCK" from 3 to 2 keeps it selected, and the first real move marks the list
    // changed. Rows are now TALB, empty, @TRCK, TIT2.
    d.btnTagUp->click();
    EXPECT_EQ(SelectedIndex(d.FTagListCtrl), 2);
    EXPECT_EQ(Rows(d.FTagListCtrl).at(2), QStringLiteral("@TRCK|%TrackNo%"));
    EXPECT_TRUE(d.TagListChanged());
    // Down from row 0 swaps TALB with the empty row, and the selection follows to 1. Rows become
    // empty, TALB, @TRCK, TIT2.
    Select(d.FTagListCtrl, 0);
    d.btnTagDown->click();
    EXPECT_EQ(SelectedIndex(d.FTagListCtrl), 1);

    // Delete asks first; No keeps the row.
    Select(d.FTagListCtrl, 0);
    // Answers are used in order: the first question gets No and keeps four rows, the second gets
    // Yes and deletes the empty row 0.
    prompts.Answers = {false, true};
    d.btnTagDel->click();
    EXPECT_EQ(d.FTagListCtrl->topLevelItemCount(), 4);
    d.btnTagDel->click();
    EXPECT_EQ(prompts.Questions, (QStringList{str::_msg_query_del, str::_msg_query_del}));
    EXPECT_EQ(Rows(d.FTagListCtrl),
              (QStringList{"TALB|%ATitle%", "@TRCK|%TrackNo%", "TIT2|%Title%"}));

    // Without tags every button is off.
    Select(d.FTagListCtrl, 1);
    // Row 1 of three is selected, so Edit, Del, Up and Down would all be on with tags enabled.
    // That makes the all-on check after the second click meaningful.
    d.FUseTagInfo->click();
    for (QPushButton *b : {d.btnTagAdd, d.btnTagEdit, d.btnTagDel, d.btnTagUp, d.btnTagDown})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(d.FTagListCtrl->isEnabled());
    d.FUseTagInfo->click();
    for (QPushButton *b : {d.btnTagAdd, d.btnTagEdit, d.btnTagDel, d.btnTagUp, d.btnTagDown})
      EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Accepting writes the rows back. The deleted empty row is gone, and TIT2 keeps "!extra!" even
    // though the list never showed it.
    return QDialog::Accepted;
  }));
  // Rebuilt from the rows; the third field of TIT2 stays.
  EXPECT_EQ(S().TagList,
            (QStringList{"!TALB!;!%ATitle%!", "!@TRCK!;!%TrackNo%!", "!TIT2!;!%Title%!;!extra!"}));
}

TEST_F(ConfigLists, UntouchedListsStoreTheStringsAsRead) {
  // The first rule has spaces around its keywords. "2AGenre=Jazz" has no ':' after its level and
  // is not read.
  store.LoadIni(TagIni + "[ACCInfo]\nItem0=2:AGenre^ Classic , Baroque\nItem1=2AGenre=Jazz\n");
  ASSERT_TRUE(Run([](TDlgConfig &d) {
    // The row shows the keywords trimmed to "Classic,Baroque", while the stored string below keeps
    // the spaces.
    EXPECT_EQ(Rows(d.FACCInfoCtrl), QStringList{"AGenre|^|Classic,Baroque|2"});
    return QDialog::Accepted;
  }));
  // With neither list changed, the readable entries go back verbatim, "plain" included. The
  // unreadable tag and rule are still left out.
  EXPECT_EQ(S().TagList, (QStringList{"!TALB!;!%ATitle%!", "plain", "!TIT2!;!%Title%!;!extra!",
                                      "!@TRCK!;!%TrackNo%!"}));
  EXPECT_EQ(S().ACCInfo, QStringList{"2:AGenre^ Classic , Baroque"});
}

TEST_F(ConfigLists, TagsAreAddedAndChangedThroughTheTagDialog) {
  store.LoadIni(TagIni);
  ASSERT_TRUE(Run([this](TDlgConfig &d) {
    // A new tag goes to the end.
    Select(d.FTagListCtrl, 0);
    Then<TDlgID3TagDef>([](TDlgID3TagDef &tag) {
      EXPECT_TRUE(tag.TagName().isEmpty());
      tag.SetTagName(QStringLiteral("TCON"));
      tag.SetTagText(QStringLiteral("%Genre%"));
      tag.btnOK->click();
      return tag.result();
    });
    d.btnTagAdd->click();
    EXPECT_EQ(Rows(d.FTagListCtrl).last(), QStringLiteral("TCON|%Genre%"));

    // A name the list has (its twin with "@") asks; Yes leaves without adding.
    Then<TDlgID3TagDef>([](TDlgID3TagDef &tag) {
      tag.SetTagName(QStringLiteral("trck"));
      tag.SetTagText(QStringLiteral("1"));
      tag.btnOK->click();
      return tag.result();
    });
    // "trck" matches the existing "@TRCK" regardless of case. Answering Yes leaves the dialog
    // without adding, so the count stays at the four read rows plus TCON.
    prompts.Answers = {true};
    d.btnTagAdd->click();
    EXPECT_EQ(prompts.Questions, QStringList{str::_err_ID3TagAlreadyEntried});
    EXPECT_EQ(d.FTagListCtrl->topLevelItemCount(), 5);

    // Changing the selected row; its extra field stays.
    Select(d.FTagListCtrl, 2);
    Then<TDlgID3TagDef>([](TDlgID3TagDef &tag) {
      EXPECT_EQ(tag.TagName(), QStringLiteral("TIT2"));
      EXPECT_EQ(tag.TagText(), QStringLiteral("%Title%"));
      tag.SetTagName(QStringLiteral("@TIT2"));
      tag.btnOK->click();
      return tag.result();
    });
    d.btnTagEdit->click();
    // Cancel changes nothing.
    Then<TDlgID3TagDef>([](TDlgID3TagDef &tag) {
      tag.SetTagName(QStringLiteral("TPE1"));
      tag.btnCancel->click();
      return tag.result();
    });
    d.btnTagEdit->click();
    return QDialog::Accepted;
  }));
  // This list was changed, so it is rebuilt from its rows. The row that came from "plain" is
  // stored as an empty string here, unlike the untouched case above.
  EXPECT_EQ(S().TagList, (QStringList{"!TALB!;!%ATitle%!", "", "!@TIT2!;!%Title%!;!extra!",
                                      "!@TRCK!;!%TrackNo%!", "!TCON!;!%Genre%!"}));
}

TEST_F(ConfigLists, RulesThroughTheRuleDialog) {
  // The "6:" rule has a level the list does not read, so only two rows appear.
  store.LoadIni("[CCoordinator]\nUseACC=1\n[ACCInfo]\nItem0=2:AGenre^Classic,Baroque\n"
                "Item1=6:AGenre=Jazz\nItem2=1:MyKey>Live\n");
  ASSERT_TRUE(Run([this](TDlgConfig &d) {
    EXPECT_EQ(Rows(d.FACCInfoCtrl), (QStringList{"AGenre|^|Classic,Baroque|2", "MyKey|>|Live|1"}));
    Select(d.FACCInfoCtrl, 0);
    Then<TDlgACCDef>([](TDlgACCDef &rule) {
      EXPECT_EQ(rule.pgcMacro->currentIndex(), TDlgACCDef::PageAlbum);
      EXPECT_EQ(rule.MacroName(), QStringLiteral("AGenre"));
      EXPECT_EQ(rule.Keywords(), QStringLiteral("Classic,Baroque"));
      EXPECT_EQ(rule.ConditionChar(), u'^');
      EXPECT_EQ(rule.Level(), 2);
      // Spaces around the commas and the trailing empty keyword are removed, giving "rock,pop" in
      // the row.
      rule.FKeyword->setText(QStringLiteral("rock , pop ,"));
      rule.SetCondition(u'$');
      rule.SetLevel(4);
      rule.btnOK->click();
      return rule.result();
    });
    d.btnACCEdit->click();
    EXPECT_EQ(Rows(d.FACCInfoCtrl).at(0), QStringLiteral("AGenre|$|rock,pop|4"));

    // A new rule without a level is shown and stored with level 0.
    Then<TDlgACCDef>([](TDlgACCDef &rule) {
      rule.pgcMacro->setCurrentIndex(TDlgACCDef::PageUser);
      rule.FUserMacroName->setText(QStringLiteral("Label"));
      // A quoted keyword keeps its comma and space exactly as typed.
      rule.FKeyword->setText(QStringLiteral("\"A, B\""));
      rule.btnOK->click();
      return rule.result();
    });
    d.btnACCAdd->click();
    EXPECT_EQ(Rows(d.FACCInfoCtrl).at(2), QStringLiteral("Label|=|\"A, B\"|0"));
    EXPECT_TRUE(d.RuleListChanged());

    // Row 1 is MyKey. The single Yes answer lets it be deleted.
    Select(d.FACCInfoCtrl, 1);
    prompts.Answers = {true};
    d.btnACCDel->click();
    EXPECT_EQ(prompts.Questions, QStringList{str::_msg_query_del});
    return QDialog::Accepted;
  }));
  // Each rule is stored as level, ':', name, condition character and keywords, in row order.
  EXPECT_EQ(S().ACCInfo, (QStringList{"4:AGenre$rock,pop", "0:Label=\"A, B\""}));
  // The rule without a level does not survive the next fill.
  Run([](TDlgConfig &d) {
    EXPECT_EQ(Rows(d.FACCInfoCtrl), QStringList{"AGenre|$|rock,pop|4"});
    return QDialog::Rejected;
  });
}

TEST_F(ConfigLists, DeleteAllEmptiesTheRules) {
  // UseACC is not set in this store, so the coordinator starts off.
  store.LoadIni("[ACCInfo]\nItem0=2:AGenre^Classic\nItem1=1:ATitle>Live\n");
  ASSERT_TRUE(Run([](TDlgConfig &d) {
    // The coordinator is off: only "全削除" works, as long as there are rows.
    EXPECT_FALSE(d.FUseACC->isChecked());
    // Even with a row selected, the coordinator being off disables every button but "全削除".
    Select(d.FACCInfoCtrl, 1);
    for (QPushButton *b : {d.btnACCAdd, d.btnACCEdit, d.btnACCDel, d.btnACCUp, d.btnACCDown})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(d.btnACCDelAll->isEnabled());
    // Turning the coordinator on with the last of two rows selected enables Up but not Down.
    d.FUseACC->click();
    EXPECT_TRUE(d.btnACCUp->isEnabled());
    EXPECT_FALSE(d.btnACCDown->isEnabled());
    d.btnACCUp->click();
    EXPECT_EQ(SelectedIndex(d.FACCInfoCtrl), 0);
    EXPECT_EQ(Rows(d.FACCInfoCtrl).at(0), QStringLiteral("ATitle|>|Live|1"));
    // "全削除" empties the list, after which it is disabled itself and Edit has no row to act on.
    d.btnACCDelAll->click();
    EXPECT_EQ(d.FACCInfoCtrl->topLevelItemCount(), 0);
    EXPECT_FALSE(d.btnACCDelAll->isEnabled());
    EXPECT_FALSE(d.btnACCEdit->isEnabled());
    return QDialog::Accepted;
  }));
  // An empty rule list is stored as no entries, and the saved ini gets no [ACCInfo] section at
  // all.
  EXPECT_TRUE(S().ACCInfo.isEmpty());
  EXPECT_FALSE(store.SavedIni().contains("[ACCInfo]"));
}

} // namespace
