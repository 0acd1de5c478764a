// The settings dialog's two list pages: the tag list (ID3 tag definitions, edited through the
// tag dialog) and the rule list (compression coordinator rules, edited through the rule dialog),
// each a set of rows over a working list of strings with a changed flag; and the import and
// export of tag settings files, which read and write the ID3 page.
#include "coordinator/accrule.h"
#include "messages/error.h"
#include "messages/str.h"
#include "naming/banglist.h"
#include "settings/tagsettingsfile.h"
#include "ui/config/dlgacc.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/dlgid3tag.h"
#include "ui/config/formparts.h"
#include "ui/config/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// A tag row keeps how many fields its definition had (a definition may have none, or more
// than the two columns show) and the fields past the second.
constexpr int FieldCountRole = Qt::UserRole;
// Both roles are stored on column 0 only, and TagRowFields reads them back from there.
constexpr int FurtherFieldsRole = Qt::UserRole + 1;

// The order matches the four header captions given to FACCInfoCtrl when the rule page is built:
// macro name, condition, keyword, level.
enum RuleColumn { colMacro = 0, colCondition = 1, colKeywords = 2, colLevel = 3 };

// fields.value(i) gives an empty string past the end, so a definition with zero or one field still
// fills both columns. The true count is kept so TagRowFields can tell a missing field from an
// empty one. For example, {"A"} shows "A" and "" and stores count 1 with no further fields.
void SetTagRow(QTreeWidgetItem *row, const QStringList &fields) {
  row->setText(0, fields.value(0));
  row->setText(1, fields.value(1));
  row->setData(0, FieldCountRole, static_cast<int>(fields.size()));
  row->setData(0, FurtherFieldsRole, fields.mid(2));
}

// The result always starts as the two column texts plus the stored further fields. It is cut back
// only when the stored count was 0 or 1. For example, a count of 1 gives {"A", ""}, which is cut
// to {"A"}. A count of 3 with further {"x"} gives {a, b, "x"} unchanged, because 2 plus the
// further fields already equals the count.
QStringList TagRowFields(const QTreeWidgetItem *row) {
  QStringList fields{row->text(0), row->text(1)};
  fields += row->data(0, FurtherFieldsRole).toStringList();
  const int count = row->data(0, FieldCountRole).toInt();
  if (count < fields.size() && count < 2)
    fields = fields.mid(0, count);
  return fields;
}

void SetRuleRow(QTreeWidgetItem *row, const QString &macro, QChar condition,
                const QString &keywords, int level) {
  row->setText(colMacro, macro);
  row->setText(colCondition, QString(condition));
  row->setText(colKeywords, keywords);
  row->setText(colLevel, QString::asprintf("%i", level));
  row->setTextAlignment(colCondition, Qt::AlignCenter);
  row->setTextAlignment(colLevel, Qt::AlignCenter);
}

} // namespace

// Tag list ---------------------------------------------------------------------------------------

void TDlgConfig::FillTagList(const QStringList &definitions) {
  // tagDefinitions_ is rebuilt in step with the rows. While the changed flag is false, entry i is
  // the source text of row i.
  tagDefinitions_.clear();
  FTagListCtrl->clear();
  for (const QString &definition : definitions) {
    QStringList fields;
    if (!ParseBangList(definition, fields))
      continue; // unreadable definitions are dropped
    // A row created with the list as its parent is appended at the end, so rows keep the order of
    // the definitions that parsed.
    SetTagRow(new QTreeWidgetItem(FTagListCtrl), fields);
    tagDefinitions_ << definition;
  }
  // With the flag cleared, TagDefinitions hands back the original strings verbatim instead of
  // rebuilding them through MakeBangList.
  tagListChanged_ = false;
  UpdateTagButtons();
}

// The list is rebuilt from the rows only after an edit, delete or move has set the flag. The
// rebuilt strings are cached until the next change.
QStringList TDlgConfig::TagDefinitions() {
  if (tagListChanged_) {
    tagDefinitions_.clear();
    for (int i = 0; i < FTagListCtrl->topLevelItemCount(); ++i)
      tagDefinitions_ << MakeBangList(TagRowFields(FTagListCtrl->topLevelItem(i)));
    tagListChanged_ = false;
  }
  return tagDefinitions_;
}

// A null row means a new tag. An existing row preloads the dialog with its two column texts.
void TDlgConfig::EditTag(QTreeWidgetItem *row) {
  TDlgID3TagDef dialog(this, FTagListCtrl, prompts_);
  if (row) {
    dialog.SetTagName(row->text(0));
    dialog.SetTagText(row->text(1));
  } else {
    FTagListCtrl->clearSelection();
  }
  if (prompts_.RunDialog(dialog) == QDialog::Accepted) {
    // The new row is created only after the dialog is accepted, so cancelling an add leaves the
    // list untouched.
    QTreeWidgetItem *target = row ? row : new QTreeWidgetItem(FTagListCtrl);
    // An edited row keeps its fields past the second. The list is padded to two so that indexes 0
    // and 1 exist, which means a new tag always has exactly two fields.
    QStringList fields = row ? TagRowFields(row) : QStringList();
    while (fields.size() < 2)
      fields << QString();
    fields[0] = dialog.TagName();
    fields[1] = dialog.TagText();
    SetTagRow(target, fields);
    // An accepted edit, even one that changes no text, makes TagDefinitions rebuild every
    // definition from the rows.
    tagListChanged_ = true;
  }
  UpdateTagButtons();
}

// Add stays enabled whenever FUseTagInfo is checked. The other buttons also depend on the
// selection, as worked out in UpdateListButtons.
void TDlgConfig::UpdateTagButtons() {
  UpdateListButtons(FTagListCtrl, FUseTagInfo->isChecked(), btnTagAdd, btnTagEdit, btnTagDel,
                    btnTagUp, btnTagDown);
}

// Rule list --------------------------------------------------------------------------------------

void TDlgConfig::FillRuleList(const QStringList &rules) {
  ruleStrings_.clear();
  FACCInfoCtrl->clear();
  // The flag is cleared before the loop, so a refill discards any pending edits. RuleStrings then
  // returns exactly the texts that parsed.
  ruleListChanged_ = false;
  for (const QString &text : rules) {
    TACCRule rule;
    if (!ParseACCRule(text, rule))
      continue; // unreadable rules are dropped
    // The source text is kept, not a rebuilt one, so an unedited list comes back just as it was
    // read.
    ruleStrings_ << text;
    SetRuleRow(new QTreeWidgetItem(FACCInfoCtrl), rule.MacroName, rule.Condition, rule.Keywords,
               rule.Level);
  }
  UpdateRuleButtons();
}

// Each row is rebuilt as level, ':', macro, condition, keywords, with no separators after the
// colon. For example, level 5, macro "M", condition "c" and keywords "k" give "5:Mck". An empty
// condition cell adds nothing.
QStringList TDlgConfig::RuleStrings() {
  if (ruleListChanged_) {
    ruleStrings_.clear();
    for (int i = 0; i < FACCInfoCtrl->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *row = FACCInfoCtrl->topLevelItem(i);
      ruleStrings_ << row->text(colLevel) + u':' + row->text(colMacro) + row->text(colCondition) +
                          row->text(colKeywords);
    }
    ruleListChanged_ = false;
  }
  return ruleStrings_;
}

void TDlgConfig::EditRule(QTreeWidgetItem *row) {
  TDlgACCDef dialog(this, settings_);
  if (row) {
    dialog.SetMacroName(row->text(colMacro));
    dialog.SetKeywords(row->text(colKeywords));
    const QString condition = row->text(colCondition);
    // An empty condition cell becomes a null QChar. A level cell that is not a number becomes 0.
    dialog.SetCondition(condition.isEmpty() ? QChar() : condition.at(0));
    bool number = false;
    const int level = row->text(colLevel).toInt(&number);
    dialog.SetLevel(number ? level : 0);
  }
  if (prompts_.RunDialog(dialog) == QDialog::Accepted) {
    QTreeWidgetItem *target = row ? row : new QTreeWidgetItem(FACCInfoCtrl);
    // The keywords are stored after NormalizeACCKeywords, so the row shows, and RuleStrings
    // writes, the normalized form rather than what was typed.
    SetRuleRow(target, dialog.MacroName(), dialog.ConditionChar(),
               NormalizeACCKeywords(dialog.Keywords()), dialog.Level());
    ruleListChanged_ = true;
  }
  UpdateRuleButtons();
}

void TDlgConfig::UpdateRuleButtons() {
  UpdateListButtons(FACCInfoCtrl, FUseACC->isChecked(), btnACCAdd, btnACCEdit, btnACCDel, btnACCUp,
                    btnACCDown);
  // Delete-all depends only on there being rows. It stays enabled even when FUseACC is unchecked.
  btnACCDelAll->setEnabled(FACCInfoCtrl->topLevelItemCount() > 0);
}

// Both lists -------------------------------------------------------------------------------------

void TDlgConfig::UpdateListButtons(const QTreeWidget *list, bool on, QPushButton *add,
                                   QPushButton *edit, QPushButton *del, QPushButton *up,
                                   QPushButton *down) {
  // As these tests read it, a negative index means no selection. With 3 rows and row 2 selected,
  // up is enabled and down is not, because 2 < 3 - 1 fails.
  const int selected = SelectedIndex(list);
  add->setEnabled(on);
  edit->setEnabled(on && selected >= 0);
  del->setEnabled(on && selected >= 0);
  up->setEnabled(on && selected > 0);
  down->setEnabled(on && selected >= 0 && selected < list->topLevelItemCount() - 1);
}

// changed is captured by reference, so the flag it names must live as long as these connections.
// Add and edit are not wired here. Every handler ends by calling update, so the buttons follow
// each deletion or move.
void TDlgConfig::ConnectListButtons(QTreeWidget *list, QPushButton *del, QPushButton *up,
                                    QPushButton *down, bool &changed,
                                    std::function<void()> update) {
  connect(list, &QTreeWidget::itemSelectionChanged, this, update);
  connect(del, &QPushButton::clicked, this, [this, list, &changed, update] {
    if (DeleteRow(list))
      changed = true;
    update();
  });
  // Up steps by -1 and down by +1. Each lambda gets its own copy of the step.
  for (const auto &[button, by] : {std::pair{up, -1}, std::pair{down, 1}})
    connect(button, &QPushButton::clicked, this, [list, step = by, &changed, update] {
      if (MoveRow(list, step))
        changed = true;
      update();
    });
}

// Returns false with no selection or a refused confirmation, which leaves the caller's changed
// flag alone. Deleting the item removes it from the list.
bool TDlgConfig::DeleteRow(QTreeWidget *list) {
  QTreeWidgetItem *row = SelectedRow(list);
  if (!row || !prompts_.Confirm(this, str::_msg_query_del))
    return false;
  delete row;
  return true;
}

bool TDlgConfig::MoveRow(QTreeWidget *list, int by) {
  QTreeWidgetItem *row = SelectedRow(list);
  if (!row)
    return false;
  const int from = list->indexOfTopLevelItem(row);
  const int to = from + by;
  // Moving the first row up or the last row down is refused, so the list and the flag stay
  // unchanged.
  if (to < 0 || to >= list->topLevelItemCount())
    return false;
  // After the take there is one fewer row, and inserting at from + by still lands the row one
  // place away. For example, with rows 0 to 3, moving row 1 down takes it out and inserts it at
  // index 2.
  list->takeTopLevelItem(from);
  list->insertTopLevelItem(to, row);
  // The row is reselected so the button states and any next move act on the same row.
  SelectRow(list, row);
  return true;
}

// Tag settings files -----------------------------------------------------------------------------

void TDlgConfig::btnTagImportClick() {
  // Import passes false and export passes true. An empty path means the choice was cancelled.
  const QString path = prompts_.ChooseTagFile(this, false);
  if (path.isEmpty())
    return;
  // Read the whole file first: one that cannot be read changes nothing.
  TTagSettings values;
  // Only the two revision numbers start from the page's current values. Every other field comes
  // from whatever ImportTagSettings leaves in values.
  values.TagVerMNV23 = FTagVerMNV23->value();
  values.TagVerMNV24 = FTagVerMNV24->value();
  try {
    ImportTagSettings(path, values);
  } catch (const TError &error) {
    prompts_.ShowError(this, error.Message);
    return;
  }
  FUseTagInfo->setChecked(values.UseTagInfo);
  // A major version of 4 selects the v2.4 tab, and any other value selects v2.3. Export writes the
  // same mapping back as 4 or 3.
  pgcID3Type->setCurrentWidget(values.TagVerMJ == 4 ? tbsID3v24 : tbsID3v23);
  FTagVerMNV23->setValue(values.TagVerMNV23);
  FTagVerMNV24->setValue(values.TagVerMNV24);
  FTagTextCodeV23->setCurrentIndex(values.TagTextCodeV23);
  FTagTextCodeV24->setCurrentIndex(values.TagTextCodeV24);
  FTagPadSize->setValue(values.TagPadSize);
  FTagTermNull->setChecked(values.TagTermNull);
  // FillTagList clears the changed flag, so the imported definitions are what a later export
  // returns.
  FillTagList(values.TagList);
  // setChecked does not emit clicked, so the handler is run here to bring the dependent controls
  // in line with the imported state.
  FUseTagInfoClick();
}

void TDlgConfig::btnTagExportClick() {
  const QString path = prompts_.ChooseTagFile(this, true);
  if (path.isEmpty())
    return;
  TTagSettings values;
  values.UseTagInfo = FUseTagInfo->isChecked();
  values.TagVerMJ = pgcID3Type->currentWidget() == tbsID3v24 ? 4 : 3;
  values.TagVerMNV23 = FTagVerMNV23->value();
  values.TagVerMNV24 = FTagVerMNV24->value();
  values.TagTextCodeV23 = FTagTextCodeV23->currentIndex();
  values.TagTextCodeV24 = FTagTextCodeV24->currentIndex();
  values.TagPadSize = FTagPadSize->value();
  values.TagTermNull = FTagTermNull->isChecked();
  // TagDefinitions includes any unsaved edits to the tag list, because it rebuilds the strings
  // when the flag is set.
  values.TagList = TagDefinitions();
  try {
    ExportTagSettings(path, values);
  } catch (const TError &error) {
    // A failed export only shows the message; the page is left as it was.
    prompts_.ShowError(this, error.Message);
  }
}
