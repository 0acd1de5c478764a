// The shared form parts.
#include "ui/config/formparts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {
// A dynamic property that MarkInvalid sets on each field. IsMarkedInvalid reads it back, so the
// state can be queried without comparing colours.
const char *const InvalidProperty = "quarrowInvalid";
} // namespace

TRadioGroup::TRadioGroup(const QString &name, const QString &caption, const QStringList &items,
                         int columns, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  setObjectName(name);
  auto *grid = new QGridLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items.at(i), this);
    button->setObjectName(name + QString::number(i));
    // Button ids equal item indexes, so checkedId maps straight to ItemIndex.
    buttons_->addButton(button, i);
    // Items fill rows left to right: with 3 columns, item 4 goes to row 1, column 1. columns must
    // be above zero.
    grid->addWidget(button, i / columns, i % columns);
  }
  // idClicked fires on clicks, not on setChecked, so SetItemIndex never runs Clicked.
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int index) {
    if (Clicked)
      Clicked(index);
  });
}

int TRadioGroup::ItemIndex() const {
  // checkedId gives -1 when no button is checked.
  return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  // Past the last item selects the last one, as a radio group has always done.
  index = std::min(index, Count() - 1);
  if (QAbstractButton *button = buttons_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: every button off, which an exclusive group allows only for a moment.
  buttons_->setExclusive(false);
  for (QAbstractButton *button : buttons_->buttons())
    button->setChecked(false);
  buttons_->setExclusive(true);
}

int TRadioGroup::Count() const {
  return static_cast<int>(buttons_->buttons().size());
}

QWidget *TRadioGroup::Item(int index) const {
  return buttons_->button(index);
}

QTreeWidget *NewReportList(const QString &name, const QStringList &columns, QWidget *parent) {
  auto *list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With sorting off, rows stay in insertion order, which is the order SelectedIndex reports.
  list->setSortingEnabled(false);
  list->header()->setSectionsClickable(false);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(true);
  // Lines between the cells, as a report list draws them.
  // A style sheet for the items takes over their selection too, so it is named.
  list->setStyleSheet(QStringLiteral(
      "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
      "QTreeView::item:selected { background: palette(highlight); color: "
      "palette(highlighted-text); }"));
  return list;
}

QTreeWidgetItem *SelectedRow(const QTreeWidget *list) {
  const QList<QTreeWidgetItem *> rows = list->selectedItems();
  // SingleSelection leaves at most one row selected, so the first entry is the selected row.
  return rows.isEmpty() ? nullptr : rows.constFirst();
}

int SelectedIndex(const QTreeWidget *list) {
  QTreeWidgetItem *row = SelectedRow(list);
  // Gives -1 when nothing is selected, and also when the selected item is not a top-level row.
  return row ? list->indexOfTopLevelItem(row) : -1;
}

void SelectRow(QTreeWidget *list, QTreeWidgetItem *row) {
  // Clearing first means a null row leaves nothing selected.
  list->clearSelection();
  if (row) {
    list->setCurrentItem(row);
    row->setSelected(true);
    list->scrollToItem(row);
  }
}

TLabelledEdit NewLabelledEdit(const QString &name, const QString &caption, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // "FTagName" gives the label "lblTagName"; a name without a leading F stays whole, so "Path"
  // gives "lblPath".
  QString bare = name;
  if (bare.startsWith(u'F'))
    bare.remove(0, 1);
  auto *label = NewLabel(QStringLiteral("lbl") + bare, caption, parent);
  // As the buddy, the edit receives focus when the label's shortcut is used.
  label->setBuddy(edit);
  return {label, edit};
}

QSpinBox *NewUpDown(const QString &name, const QString &editName, int minimum, int maximum,
                    QWidget *parent) {
  auto *spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  // The number changes through the arrows only, as an up-down's edit is read-only.
  if (auto *edit = spin->findChild<QLineEdit *>()) {
    edit->setObjectName(editName);
    edit->setReadOnly(true);
  }
  spin->setAlignment(Qt::AlignRight);
  return spin;
}

QSlider *NewTrackBar(const QString &name, Qt::Orientation orientation, int minimum, int maximum,
                     QWidget *parent) {
  auto *bar = new QSlider(orientation, parent);
  bar->setObjectName(name);
  bar->setRange(minimum, maximum);
  // A page step of 1 makes page keys and clicks on the groove move one position, the same as one
  // tick.
  bar->setPageStep(1);
  bar->setTickInterval(1);
  bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
  return bar;
}

QLineEdit *NewPositionEdit(const QString &name, QSlider *bar, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  // Wide enough for four digits plus 16 pixels.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
  // The text is set once here; this function adds no link to later moves of the bar.
  edit->setText(QString::number(bar->value()));
  return edit;
}

void MarkInvalid(QWidget *field, bool invalid) {
  field->setProperty(InvalidProperty, invalid);
  QPalette palette = field->palette();
  // A valid field gets the style's standard Base colour, not whatever colour it had before it was
  // marked.
  palette.setColor(QPalette::Base, invalid
                                       ? QColor(Qt::red)
                                       : field->style()->standardPalette().color(QPalette::Base));
  field->setPalette(palette);
}

bool IsMarkedInvalid(const QWidget *field) {
  // A field that was never marked has no such property, which converts to false.
  return field->property(InvalidProperty).toBool();
}

QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QCheckBox *NewCheckBox(const QString &name, const QString &caption, QWidget *parent) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // With autoDefault off, the button does not become the default when it has focus, so Enter does
  // not press it.
  button->setAutoDefault(false);
  return button;
}

QWidget *NewPage(const QString &name, QTabWidget *pages, const QString &caption) {
  // The page is created without a parent; addTab reparents it to the tab widget.
  auto *page = new QWidget;
  page->setObjectName(name);
  pages->addTab(page, caption);
  return page;
}
