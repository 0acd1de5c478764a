// The rule dialog.
#include "ui/config/dlgacc.h"

#include "coordinator/accrule.h"
#include "macros/catalogue.h"
#include "messages/format.h"
#include "messages/str.h"
#include "settings/settings.h"
#include "ui/config/captions.h"
#include "ui/config/formparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds one two-column list page and hands the list back through list, so the caller can keep it
// in its field.
QWidget *NewListPage(const QString &name, QTreeWidget *&list, const QString &listName) {
  auto *page = new QWidget;
  page->setObjectName(name);
  list = NewReportList(listName, {cfgtxt::colMacroName, cfgtxt::colDescription}, page);
  list->setColumnWidth(0, 160);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(list);
  return page;
}

} // namespace

TDlgACCDef::TDlgACCDef(QWidget *parent, TSettings &settings)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("TDlgACCDef"));
  setWindowTitle(cfgtxt::DlgACCDef);

  // Tabs are added in the order of the page enum, so a tab index is also a page number for
  // ListOfPage, MacroName and SetMacroName.
  pgcMacro = new QTabWidget(this);
  pgcMacro->setObjectName(QStringLiteral("pgcMacro"));
  tbsAL = NewListPage(QStringLiteral("tbsAL"), FMacroAL, QStringLiteral("FMacroAL"));
  tbsTL = NewListPage(QStringLiteral("tbsTL"), FMacroTL, QStringLiteral("FMacroTL"));
  tbsPR = NewListPage(QStringLiteral("tbsPR"), FMacroPR, QStringLiteral("FMacroPR"));
  tbsUD = new QWidget;
  tbsUD->setObjectName(QStringLiteral("tbsUD"));
  const TLabelledEdit user =
      NewLabelledEdit(QStringLiteral("FUserMacroName"), cfgtxt::FUserMacroName, tbsUD);
  FUserMacroName = user.Edit;
  FUserMacroName->setAttribute(Qt::WA_InputMethodEnabled, false);
  auto *userLayout = new QVBoxLayout(tbsUD);
  userLayout->setContentsMargins(16, 16, 16, 16);
  userLayout->addWidget(user.Label);
  userLayout->addWidget(FUserMacroName);
  userLayout->addStretch();
  pgcMacro->addTab(tbsAL, cfgtxt::tbsAL);
  pgcMacro->addTab(tbsTL, cfgtxt::tbsTL);
  pgcMacro->addTab(tbsPR, cfgtxt::tbsPR);
  pgcMacro->addTab(tbsUD, cfgtxt::tbsUD);

  sttMacroName = NewLabel(QStringLiteral("sttMacroName"), QString(), this);
  const TLabelledEdit keyword = NewLabelledEdit(QStringLiteral("FKeyword"), cfgtxt::FKeyword, this);
  FKeyword = keyword.Edit;
  FKeyword->setToolTip(cfgtxt::hint_FKeyword);
  FCondition = new QComboBox(this);
  FCondition->setObjectName(QStringLiteral("FCondition"));
  // The items must stand in the order of ACCConditions, since ConditionChar and SetCondition map
  // between item index and that string by position.
  FCondition->addItems(str::_acc_conditions.split(u','));
  FCondition->setCurrentIndex(0);
  auto *levelLabel = NewLabel(QStringLiteral("lblCL"), cfgtxt::FCL, this);
  FCL = new QComboBox(this);
  FCL->setObjectName(QStringLiteral("FCL"));
  levelLabel->setBuddy(FCL);

  btnOK = new QPushButton(cfgtxt::OK, this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(cfgtxt::Cancel, this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *form = new QGridLayout;
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(4);
  form->addWidget(sttMacroName, 0, 0, 1, 2);
  form->setRowMinimumHeight(1, 8);
  form->addWidget(keyword.Label, 2, 0, 1, 2);
  form->addWidget(FKeyword, 3, 0);
  form->addWidget(FCondition, 3, 1);
  form->setRowMinimumHeight(4, 8);
  form->setColumnStretch(0, 1);
  auto *levelRow = new QHBoxLayout;
  levelRow->addWidget(levelLabel);
  levelRow->addWidget(FCL);
  levelRow->addStretch();
  form->addLayout(levelRow, 5, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(16);
  layout->addWidget(pgcMacro);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  pgcMacro->setFixedSize(544, 240);

  // The system macros of text type, each on the page of its level. Numbers cannot be compared
  // with keywords, so they are not offered.
  for (const auto &[name, info] : ListMacroDefinitions()) {
    if (info.Type != mtText)
      continue;
    // Scope is read as a page number. A scope other than album, track or priority has no list and
    // is skipped.
    QTreeWidget *list = ListOfPage(info.Scope);
    if (!list)
      continue;
    auto *row = new QTreeWidgetItem(list);
    row->setText(0, name);
    row->setText(1, info.Description);
  }
  // One item per level, so item n - 1 is level n.
  const int levels = settings.Read(&TSettings::LevelCount);
  for (int n = 1; n <= levels; ++n)
    FCL->addItem(str::Format(str::_acc_level_name, {n}));
  // No level is selected at first, so Level gives 0 until SetLevel or the user picks one.
  FCL->setCurrentIndex(-1);

  connect(pgcMacro, &QTabWidget::currentChanged, this, [this] { pgcMacroChange(); });
  for (QTreeWidget *list : {FMacroAL, FMacroTL, FMacroPR})
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { FMacroALChange(); });
  connect(FUserMacroName, &QLineEdit::textChanged, this, [this] { FUserMacroNameChange(); });
  connect(FKeyword, &QLineEdit::textChanged, this, [this] { FKeywordChange(); });

  // Sets the invalid marks and the OK state for the still empty controls.
  FKeywordChange();
  FUserMacroNameChange();
  UpdateOKButton();
}

// PageUser and any other number give no list.
QTreeWidget *TDlgACCDef::ListOfPage(int page) const {
  switch (page) {
  case PageAlbum:
    return FMacroAL;
  case PageTrack:
    return FMacroTL;
  case PagePriority:
    return FMacroPR;
  default:
    return nullptr;
  }
}

void TDlgACCDef::SetMacroName(const QString &name) {
  bool found = false;
  // An invalid name is not searched for: the user edit is cleared and the user page shown.
  if (IsValidMacroName(name)) {
    for (int page : {PageAlbum, PageTrack, PagePriority}) {
      QTreeWidget *list = ListOfPage(page);
      // Qt::MatchFixedString without Qt::MatchCaseSensitive ignores case, so a name that differs
      // only in case still selects the row. The first list with a match wins.
      const QList<QTreeWidgetItem *> rows = list->findItems(name, Qt::MatchFixedString, 0);
      if (!rows.isEmpty()) {
        pgcMacro->setCurrentIndex(page);
        SelectRow(list, rows.constFirst());
        found = true;
        break;
      }
    }
    if (!found)
      FUserMacroName->setText(name);
  } else {
    FUserMacroName->clear();
  }
  // A valid name found in no list goes on the user page. In both cases the user edit's mark is
  // refreshed.
  if (!found) {
    pgcMacro->setCurrentWidget(tbsUD);
    FUserMacroNameChange();
  }
  // Called directly because the tab may not have changed, and then currentChanged would not
  // refresh the name line.
  UpdateMacroText();
  UpdateOKButton();
}

void TDlgACCDef::SetKeywords(const QString &text) {
  FKeyword->setText(text);
  FKeywordChange();
}

void TDlgACCDef::SetCondition(QChar condition) {
  const qsizetype index = QStringView(ACCConditions).indexOf(condition);
  // Index 0 and a character not in ACCConditions (-1) both select item 0.
  FCondition->setCurrentIndex(index > 0 ? static_cast<int>(index) : 0);
}

void TDlgACCDef::SetLevel(int n) {
  // Out of range, e.g. 0 or more than the count, selects item 2, the third level.
  FCL->setCurrentIndex(n >= 1 && n <= FCL->count() ? n - 1 : 2);
}

QString TDlgACCDef::MacroName() const {
  const int page = pgcMacro->currentIndex();
  if (page == PageUser)
    return FUserMacroName->text();
  // A list page with no selected row gives an empty name.
  QTreeWidgetItem *row = SelectedRow(ListOfPage(page));
  return row ? row->text(0) : QString();
}

QString TDlgACCDef::Keywords() const {
  return FKeyword->text();
}

QChar TDlgACCDef::ConditionChar() const {
  const int index = FCondition->currentIndex();
  // Items 0 to 3 map to ACCConditions by position; no selection (-1) gives '='.
  return index >= 0 && index < 4 ? QChar(ACCConditions[index]) : QChar(u'=');
}

int TDlgACCDef::Level() const {
  // No selection is index -1, which gives 0.
  return FCL->currentIndex() + 1;
}

// Reruns every handler after the Set calls the caller made before showing, so the marks, the name
// line and the OK state match them.
void TDlgACCDef::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FKeywordChange();
  FUserMacroNameChange();
  pgcMacroChange();
  FMacroALChange();
}

void TDlgACCDef::pgcMacroChange() {
  // Coming to the user page revalidates the typed name.
  if (pgcMacro->currentWidget() == tbsUD)
    FUserMacroNameChange();
  UpdateMacroText();
  UpdateOKButton();
}

void TDlgACCDef::FMacroALChange() {
  UpdateMacroText();
  UpdateOKButton();
}

void TDlgACCDef::FUserMacroNameChange() {
  MarkInvalid(FUserMacroName, !IsValidMacroName(FUserMacroName->text()));
  UpdateMacroText();
  UpdateOKButton();
}

void TDlgACCDef::FKeywordChange() {
  MarkInvalid(FKeyword, FKeyword->text().isEmpty());
  UpdateOKButton();
}

void TDlgACCDef::UpdateMacroText() {
  const QString name = MacroName();
  // Empty when no macro is chosen; otherwise the name set into the format text.
  sttMacroName->setText(name.isEmpty() ? QString()
                                       : str::Format(str::_acc_s_MacroNameText, {name}));
}

void TDlgACCDef::UpdateOKButton() {
  // OK needs a valid macro name and a keyword; the condition and the level are not checked.
  btnOK->setEnabled(IsValidMacroName(MacroName()) && !FKeyword->text().isEmpty());
}
