// The rename rule grid.
#include "ui/config/renamegrid.h"

#include "messages/format.h"
#include "messages/str.h"
#include "ui/config/captions.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {
// The text a name cell held before an edit, to put back a refused one.
constexpr int PreviousName = Qt::UserRole + 1;
} // namespace

// Two columns, search text and replacement; the search column stretches along with the last one,
// and clicks on the header do nothing.
TRenameGrid::TRenameGrid(QWidget *parent) : QTableWidget(0, 2, parent) {
  setHorizontalHeaderLabels({cfgtxt::RenameSearch, cfgtxt::RenameReplacement});
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing any key on a cell starts editing it, as do a double-click and the platform's edit key.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setToolTip(cfgtxt::hint_FDirNameReplaceInfo);
  // Only edits of the search column are checked, and only edits by the user: SetLines, AddRow and
  // the restore in NameChanged set filling_ around their own writes.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    if (!filling_ && item->column() == 0)
      NameChanged(item);
  });
}

void TRenameGrid::SetRow(int row, const QString &name, const QString &value) {
  auto *nameItem = new QTableWidgetItem(name);
  // Keeps the starting text under PreviousName, so that a refused first edit has a text to go back
  // to.
  nameItem->setData(PreviousName, name);
  setItem(row, 0, nameItem);
  setItem(row, 1, new QTableWidgetItem(value));
}

void TRenameGrid::SetLines(const QStringList &lines) {
  filling_ = true;
  // Clearing to zero rows first discards every old item before the new rows are made.
  setRowCount(0);
  setRowCount(static_cast<int>(lines.size()));
  for (int row = 0; row < lines.size(); ++row) {
    const QString &line = lines.at(row);
    // Splits at the first '=' only, so "a=b=c" gives search "a" and replacement "b=c".
    const qsizetype equals = line.indexOf(u'=');
    SetRow(row, equals < 0 ? line : line.left(equals),
           equals < 0 ? QString() : line.mid(equals + 1));
  }
  filling_ = false;
}

QStringList TRenameGrid::Lines() const {
  QStringList lines;
  for (int row = 0; row < rowCount(); ++row) {
    const QString name = item(row, 0) ? item(row, 0)->text() : QString();
    const QString value = item(row, 1) ? item(row, 1)->text() : QString();
    // A row with an empty search but some replacement is kept, as "=replacement".
    if (name.isEmpty() && value.isEmpty())
      continue;
    lines << name + u'=' + value;
  }
  return lines;
}

void TRenameGrid::AddRow() {
  filling_ = true;
  const int row = rowCount();
  insertRow(row);
  SetRow(row, QString(), QString());
  filling_ = false;
  // Editing starts after filling_ is cleared, so what the user types is checked.
  setCurrentCell(row, 0);
  editItem(item(row, 0));
}

void TRenameGrid::DeleteRow() {
  const int row = currentRow();
  if (row >= 0)
    removeRow(row);
}

void TRenameGrid::NameChanged(QTableWidgetItem *changed) {
  const QString name = changed->text();
  for (int row = 0; row < rowCount(); ++row) {
    const QTableWidgetItem *other = item(row, 0);
    // An empty search text never counts as a duplicate, so several rows may have one.
    if (row == changed->row() || !other || name.isEmpty() || other->text() != name)
      continue;
    // The restore is wrapped in filling_ so that setting the text does not run this check again.
    filling_ = true;
    changed->setText(changed->data(PreviousName).toString());
    filling_ = false;
    // ShowError may be left unset; the edit is still refused, only without a message.
    if (ShowError)
      ShowError(str::Format(str::_err_s_DirNameReplaceKeyExists, {name}));
    return;
  }
  changed->setData(PreviousName, name);
}

void TRenameGrid::keyPressEvent(QKeyEvent *event) {
  // Only outside editing: while an editor is open, Insert, Down and Delete go to the editor.
  if (state() != QAbstractItemView::EditingState) {
    if (event->key() == Qt::Key_Insert ||
        (event->key() == Qt::Key_Down && currentRow() == rowCount() - 1)) {
      AddRow();
      return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
      DeleteRow();
      return;
    }
  }
  QTableWidget::keyPressEvent(event);
}
