// TDlgID3TagDef offscreen: the checks of name and text with their red marks and status bar
// messages, macro insertion by double click and Enter, and the duplicate question on OK.
#include "ui/config/dlgid3tag.h"

#include "configtestkit.h"
#include "messages/str.h"
#include "ui/config/formparts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class DlgID3TagDef : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }

  // The settings dialog's tag list with the given tag names.
  QTreeWidget *OwnerList(const QStringList &names) {
    owner_ = std::make_unique<QWidget>();
    auto *list =
        NewReportList(QStringLiteral("FTagListCtrl"), {QString(), QString()}, owner_.get());
    for (const QString &name : names)
      (new QTreeWidgetItem(list))->setText(0, name);
    return list;
  }

  TScriptedPrompts prompts;
  std::unique_ptr<QWidget> owner_;
};

QTreeWidgetItem *Row(QTreeWidget *list, const QString &caption) {
  return list->findItems(caption, Qt::MatchFixedString).value(0);
}

TEST_F(DlgID3TagDef, NameAndTextChecks) {
  const struct {
    const char *name;
    const char *text;
    bool ok;
    const char *status; // the message while shown, or null for none
  } cases[] = {
      {"TALB", "%ATitle%", true, nullptr},
      {"@TRCK", "%TrackNo%/%Tracks%", true, nullptr},
      {"COMM.eng", "plain", true, nullptr},
      {"TXXX.DISCID", "%DiscID%", true, nullptr},
      {"TALB", "", false, "タグテキストとして指定した文字列が正しくない。"},
      {"TALB", "abc%", false, "タグテキストとして指定した文字列が正しくない。"},
      {"TALB", "%ATitle,x%", false, "タグテキストとして指定した文字列が正しくない。"},
      {"ALB", "abc", false, "ID3タグの名前／形式が正しくない"},
      {"", "abc", false, "ID3タグの名前／形式が正しくない"},
  };
  for (const auto &c : cases) {
    TDlgID3TagDef dialog(nullptr, nullptr, prompts);
    dialog.SetTagName(QString::fromUtf8(c.name));
    dialog.SetTagText(QString::fromUtf8(c.text));
    EXPECT_EQ(dialog.btnOK->isEnabled(), c.ok) << c.name << " " << c.text;
    // Before the dialog is on screen the status bar stays quiet.
    EXPECT_TRUE(dialog.StatusBar->currentMessage().isEmpty());
    dialog.show();
    EXPECT_EQ(dialog.StatusBar->currentMessage(), QString::fromUtf8(c.status ? c.status : ""))
        << c.name << " " << c.text;
    const bool nameBad = QString::fromUtf8(c.status ? c.status : "").startsWith(u'I');
    EXPECT_EQ(IsMarkedInvalid(dialog.FTagName), nameBad) << c.name;
    EXPECT_EQ(IsMarkedInvalid(dialog.FTagText), !c.ok && !nameBad) << c.text;
  }
}

TEST_F(DlgID3TagDef, FixingTheFieldsEnablesOKAndClearsTheStatusBar) {
  TDlgID3TagDef dialog(nullptr, nullptr, prompts);
  dialog.show();
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  dialog.FTagName->setText(QStringLiteral("TIT2"));
  dialog.FTagText->setText(QStringLiteral("abc%"));
  EXPECT_EQ(dialog.StatusBar->currentMessage(), str::_err_InvalidID3TagText);
  EXPECT_EQ(dialog.FTagText->palette().color(QPalette::Base), QColor(Qt::red));
  dialog.FTagText->setText(QStringLiteral("abc"));
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_TRUE(dialog.StatusBar->currentMessage().isEmpty());
  EXPECT_NE(dialog.FTagText->palette().color(QPalette::Base), QColor(Qt::red));
}

// Enter in a field accepts the dialog once both fields are good; before, it closes nothing.
TEST_F(DlgID3TagDef, EnterInAFieldAccepts) {
  TDlgID3TagDef dialog(nullptr, nullptr, prompts);
  dialog.show();
  dialog.FTagName->setFocus();
  dialog.FTagName->setText(QStringLiteral("TIT2"));
  QTest::keyClick(dialog.FTagName, Qt::Key_Return); // no text yet: OK is off
  EXPECT_TRUE(dialog.isVisible());
  dialog.FTagText->setText(QStringLiteral("%Title%"));
  dialog.FTagText->setFocus();
  QTest::keyClick(dialog.FTagText, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DlgID3TagDef, MacrosAreInsertedAtTheEnd) {
  TDlgID3TagDef dialog(nullptr, nullptr, prompts);
  dialog.show();
  dialog.SetTagName(QStringLiteral("TIT2"));
  dialog.SetTagText(QStringLiteral("abc"));
  dialog.FTagText->setCursorPosition(0);
  // The track level's list, then a double click on Title.
  QTest::mouseClick(dialog.rbgMacroType->Item(1), Qt::LeftButton);
  QTreeWidgetItem *title = Row(dialog.FMacroName, QStringLiteral("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(Row(dialog.FMacroName, QStringLiteral("ATitle")), nullptr);
  dialog.FMacroName->setCurrentItem(title);
  const QRect cell = dialog.FMacroName->visualItemRect(title);
  // A double click is a press and release followed by a second press.
  QTest::mouseClick(dialog.FMacroName->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(dialog.FMacroName->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog.TagText(), QStringLiteral("abc%Title%"));

  // Enter in the list inserts again and does not close the dialog.
  dialog.FMacroName->setFocus();
  QTest::keyClick(dialog.FMacroName, Qt::Key_Return);
  EXPECT_EQ(dialog.TagText(), QStringLiteral("abc%Title%%Title%"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.btnOK->isEnabled());

  // The album level lists number and text macros alike.
  QTest::mouseClick(dialog.rbgMacroType->Item(0), Qt::LeftButton);
  EXPECT_NE(Row(dialog.FMacroName, QStringLiteral("ATitle")), nullptr);
  EXPECT_NE(Row(dialog.FMacroName, QStringLiteral("Tracks")), nullptr);
}

TEST_F(DlgID3TagDef, DuplicateNameAsksAndNoKeepsTheDialogOpen) {
  QTreeWidget *list = OwnerList({QStringLiteral("TIT2"), QStringLiteral("@talb")});
  TDlgID3TagDef dialog(nullptr, list, prompts);
  dialog.SetTagName(QStringLiteral("TALB"));
  dialog.SetTagText(QStringLiteral("%ATitle%"));
  dialog.show();

  prompts.Answers = {false};
  dialog.btnOK->click();
  EXPECT_EQ(prompts.Questions, QStringList{str::_err_ID3TagAlreadyEntried});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.TagName(), QStringLiteral("TALB"));

  // Yes leaves without registering.
  prompts.Answers = {true};
  dialog.btnOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DlgID3TagDef, TheSelectedRowItselfIsNoDuplicate) {
  const struct {
    const char *selected;
    const char *name;
    bool asks;
  } cases[] = {
      {"TIT2", "@TIT2", false},                         // the twin is the row being changed
      {"TIT2", "tit2", false},  {"TIT2", "TPE1", true}, // another row has it
      {"TIT2", "@TPE1", true},                          // another row has its twin
      {"TPE1", "TIT2", true},   {nullptr, "TCON", false},
  };
  for (const auto &c : cases) {
    prompts.Questions.clear();
    QTreeWidget *list = OwnerList({QStringLiteral("TIT2"), QStringLiteral("TPE1")});
    if (c.selected)
      Row(list, QString::fromUtf8(c.selected))->setSelected(true);
    TDlgID3TagDef dialog(nullptr, list, prompts);
    dialog.SetTagName(QString::fromUtf8(c.name));
    dialog.SetTagText(QStringLiteral("x"));
    dialog.show();
    prompts.Answers = {true};
    dialog.btnOK->click();
    EXPECT_EQ(!prompts.Questions.isEmpty(), c.asks) << c.name;
    EXPECT_EQ(dialog.result(), c.asks ? QDialog::Rejected : QDialog::Accepted) << c.name;
  }
}

TEST_F(DlgID3TagDef, CaptionsAndHelpText) {
  TDlgID3TagDef dialog(nullptr, nullptr, prompts);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ID3タグ情報"));
  const QStringList help = dialog.mmDesc->toPlainText().split(u'\n');
  ASSERT_EQ(help.size(), 40);
  EXPECT_EQ(help.at(1), QStringLiteral("\"COMM\"のみ。"));
  EXPECT_EQ(help.at(16), QStringLiteral("　タグ文字列にはマクロ参照を含むことができる。"));
  EXPECT_EQ(help.at(19), QStringLiteral("    %<name list>,<Prefix>,<Suffix>,<format>%"));
  EXPECT_EQ(help.at(39), QStringLiteral("  なお、<Prefix>以降の項目は省略可能"));
  EXPECT_TRUE(dialog.mmDesc->isReadOnly());
  // The help text is set in the system's fixed font. (Whether fontconfig calls that font
  // monospaced differs between machines: Noto Sans Mono is not flagged so.)
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  EXPECT_EQ(dialog.mmDesc->font().family(), fixed.family());
  EXPECT_EQ(dialog.mmDesc->font().families(), fixed.families());
  EXPECT_EQ(QFontInfo(dialog.mmDesc->font()).family(), QFontInfo(fixed).family());
  EXPECT_NE(dialog.mmDesc->font().family(),
            QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  EXPECT_TRUE(dialog.btnOK->isDefault());
}

} // namespace
