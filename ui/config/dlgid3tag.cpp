// The tag dialog.
#include "ui/config/dlgid3tag.h"

#include "id3/tagname.h"
#include "macros/expand.h"
#include "messages/str.h"
#include "ui/config/captions.h"
#include "ui/config/formparts.h"
#include "ui/config/prompts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Accepts a drag only when it starts in the widget set as DragSource. With no source set, every
// drag is refused, so text dragged in from elsewhere is never taken.
void TMacroDropEdit::dragEnterEvent(QDragEnterEvent *event) {
  if (DragSource && event->source() == DragSource)
    event->acceptProposedAction();
  else
    event->ignore();
}

// Repeats the dragEnterEvent test on every move, so the field keeps refusing a drag from any other
// source while the cursor moves over it.
void TMacroDropEdit::dragMoveEvent(QDragMoveEvent *event) {
  if (DragSource && event->source() == DragSource)
    event->acceptProposedAction();
  else
    event->ignore();
}

// QLineEdit's own drop handling is never reached, so the dragged data itself is not inserted. What
// the text becomes is left to Dropped.
void TMacroDropEdit::dropEvent(QDropEvent *event) {
  if (!DragSource || event->source() != DragSource) {
    event->ignore();
    return;
  }
  // The macro goes to the end of the text whatever the drop point: the dialog inserts it.
  event->acceptProposedAction();
  // Dropped is optional; with none set, an accepted drop changes nothing.
  if (Dropped)
    Dropped();
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close or minimise
// buttons. macros_ is read once here and filtered by level in rbgMacroTypeClick.
TDlgID3TagDef::TDlgID3TagDef(QWidget *parent, QTreeWidget *ownerList, TConfigPrompts &prompts)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ownerList_(ownerList), prompts_(prompts), macros_(ListMacroDefinitions()) {
  setObjectName(QStringLiteral("TDlgID3TagDef"));
  setWindowTitle(cfgtxt::DlgID3TagDef);

  const TLabelledEdit name = NewLabelledEdit(QStringLiteral("FTagName"), cfgtxt::FTagName, this);
  FTagName = name.Edit;
  FTagText = new TMacroDropEdit(this);
  FTagText->setObjectName(QStringLiteral("FTagText"));
  auto *textLabel = NewLabel(QStringLiteral("lblTagText"), cfgtxt::FTagText, this);
  textLabel->setBuddy(FTagText);
  rbgMacroType = new TRadioGroup(QStringLiteral("rbgMacroType"), cfgtxt::rbgMacroType,
                                 cfgtxt::rbgMacroTypeItems.split(u'\n'), 3, this);
  // Checks the first level without running Clicked. The list itself is filled by the explicit
  // rbgMacroTypeClick call at the end of the constructor.
  rbgMacroType->SetItemIndex(0);
  FMacroName = NewReportList(QStringLiteral("FMacroName"),
                             {cfgtxt::colMacroName, cfgtxt::colDescription}, this);
  FMacroName->setColumnWidth(0, 120);
  // Drag only: the list is a source for TMacroDropEdit, never a drop target. The event filter
  // installed next lets Enter insert a macro.
  FMacroName->setDragEnabled(true);
  FMacroName->setDragDropMode(QAbstractItemView::DragOnly);
  FMacroName->installEventFilter(this);
  // Drops are accepted from this list alone and routed to InsertSelectedMacro, which reads the
  // list's selected row rather than the dragged data.
  FTagText->DragSource = FMacroName;
  FTagText->Dropped = [this] { InsertSelectedMacro(); };

  mmDesc = new QPlainTextEdit(this);
  mmDesc->setObjectName(QStringLiteral("mmDesc"));
  mmDesc->setReadOnly(true);
  mmDesc->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmDesc->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  mmDesc->setPlainText(cfgtxt::mmDesc);

  btnOK = new QPushButton(cfgtxt::OK, this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(cfgtxt::Cancel, this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Enter in a field accepts, as in any dialog (while OK is enabled); Enter in the macro list
  // inserts the macro instead (eventFilter).
  btnOK->setAutoDefault(false);
  btnOK->setDefault(true);
  btnCancel->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *left = new QVBoxLayout;
  left->addWidget(name.Label);
  left->addWidget(FTagName);
  left->addWidget(textLabel);
  left->addWidget(FTagText);
  left->addSpacing(8);
  left->addWidget(rbgMacroType);
  left->addWidget(FMacroName, 1);
  auto *top = new QHBoxLayout;
  top->setSpacing(16);
  top->addLayout(left, 1);
  top->addWidget(mmDesc);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *body = new QVBoxLayout;
  body->setContentsMargins(16, 16, 16, 8);
  body->setSpacing(16);
  body->addLayout(top);
  body->addLayout(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(body);
  layout->addWidget(StatusBar);
  // SetFixedSize makes the dialog take its layout's size hint and stops the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The help text is shown whole in width; its lines are the widest text of the dialog.
  const QFontMetrics metrics(mmDesc->font());
  int widest = 0;
  // Measures each help line in the fixed font the field uses. The field is then fixed at the
  // widest line plus 48 pixels, and 400 pixels high.
  for (const QString &line : cfgtxt::mmDesc.split(u'\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  mmDesc->setFixedSize(widest + 48, 400);
  FMacroName->setFixedWidth(400);

  // The index is ignored because rbgMacroTypeClick reads ItemIndex itself.
  rbgMacroType->Clicked = [this](int) { rbgMacroTypeClick(); };
  connect(FMacroName, &QTreeWidget::itemDoubleClicked, this, [this] { InsertSelectedMacro(); });
  // Each edit re-runs only its own check, then recomputes the OK state from both flags.
  connect(FTagName, &QLineEdit::textChanged, this, [this] {
    CheckName();
    UpdateOKButton();
  });
  connect(FTagText, &QLineEdit::textChanged, this, [this] {
    CheckText();
    UpdateOKButton();
  });

  // First pass: fills the list for level 0 and sets both flags. While the dialog is hidden the
  // checks mark fields red but post no status message.
  rbgMacroTypeClick();
  CheckName();
  CheckText();
  UpdateOKButton();
}

void TDlgID3TagDef::rbgMacroTypeClick() {
  // The list is rebuilt on each level change, so any selection is lost. When no button is checked,
  // ItemIndex is -1 and only macros with that Scope appear.
  FMacroName->clear();
  const int level = rbgMacroType->ItemIndex();
  for (const auto &[name, info] : macros_) {
    if (info.Scope != level)
      continue;
    auto *row = new QTreeWidgetItem(FMacroName);
    row->setText(0, name);
    row->setText(1, info.Description);
  }
}

void TDlgID3TagDef::SetTagName(const QString &text) {
  // setText emits textChanged only when the text actually changes, so the explicit checks keep the
  // flags right when the same text is set again.
  FTagName->setText(text);
  CheckName();
  UpdateOKButton();
}

void TDlgID3TagDef::SetTagText(const QString &text) {
  FTagText->setText(text);
  CheckText();
  UpdateOKButton();
}

QString TDlgID3TagDef::TagName() const {
  return FTagName->text();
}

QString TDlgID3TagDef::TagText() const {
  return FTagText->text();
}

void TDlgID3TagDef::InsertSelectedMacro() {
  QTreeWidgetItem *row = SelectedRow(FMacroName);
  if (!row)
    return;
  // Appends the macro wrapped in percent signs: the text "A " and the row "X" give "A %X%".
  FTagText->setText(FTagText->text() + u'%' + row->text(0) + u'%');
  // Focus returns to the text, so typing goes on after a double click or Enter in the list.
  FTagText->setFocus();
  CheckText();
  UpdateOKButton();
}

void TDlgID3TagDef::CheckName() {
  nameInvalid_ = !ParseTagName(FTagName->text()).IsValid();
  MarkInvalid(FTagName, nameInvalid_);
  // The message is shown only while the dialog is visible; showEvent re-runs the checks so errors
  // from preset values are posted once it opens.
  if (nameInvalid_ && isVisible())
    StatusBar->showMessage(str::_err_InvalidID3TagName);
}

void TDlgID3TagDef::CheckText() {
  const QString text = FTagText->text();
  QString expanded;
  // An empty text is always invalid. Otherwise the text must expand with an empty TMacroScope;
  // only success counts, and the expanded result is dropped.
  textInvalid_ = text.isEmpty() || !ExpandTemplate(text, TMacroScope{}, true, expanded);
  MarkInvalid(FTagText, textInvalid_);
  if (textInvalid_ && isVisible())
    StatusBar->showMessage(str::_err_InvalidID3TagText);
}

void TDlgID3TagDef::UpdateOKButton() {
  const bool enable = !nameInvalid_ && !textInvalid_;
  // The message is cleared only on the change from disabled to enabled, so an error stays up while
  // either field is still invalid.
  if (enable && !btnOK->isEnabled() && isVisible())
    StatusBar->clearMessage();
  btnOK->setEnabled(enable);
}

void TDlgID3TagDef::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Re-runs the checks now that isVisible is true, so a dialog opened with invalid preset values
  // shows its error at once.
  CheckName();
  CheckText();
  UpdateOKButton();
}

bool TDlgID3TagDef::eventFilter(QObject *watched, QEvent *event) {
  // Only Return and Enter in the macro list are consumed. Returning true keeps the default OK
  // button from accepting the dialog; other keys pass on.
  if (watched == FMacroName && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      InsertSelectedMacro();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TDlgID3TagDef::IsDuplicate() const {
  const QString name = FTagName->text();
  // The twin adds or removes a leading '@': "ABC" gives "@ABC", and "@ABC" gives "ABC". Both forms
  // count as the same tag.
  const QString twin = name.startsWith(u'@') ? name.mid(1) : u'@' + name;
  QTreeWidgetItem *selected = SelectedRow(ownerList_);
  // The exact name is searched before its twin, and the first case-insensitive match decides at
  // once. A match on the selected row, the one being edited, means no duplicate, and the twin is
  // then not searched.
  for (const QString &candidate : {name, twin}) {
    for (int i = 0; i < ownerList_->topLevelItemCount(); ++i) {
      QTreeWidgetItem *row = ownerList_->topLevelItem(i);
      if (row->text(0).compare(candidate, Qt::CaseInsensitive) == 0)
        return row != selected;
    }
  }
  return false;
}

void TDlgID3TagDef::done(int result) {
  // Only an OK close with an owner list is checked; Cancel passes straight through.
  if (result == QDialog::Accepted && ownerList_ && IsDuplicate()) {
    if (!prompts_.Confirm(this, str::_err_ID3TagAlreadyEntried))
      return; // No: the dialog stays open as it is
    // Answering Yes closes the dialog as rejected, so the caller registers nothing.
    result = QDialog::Rejected;
  }
  QDialog::done(result);
}
