// The building blocks the three forms share: a radio group with an item index, report lists,
// labelled edits, up-downs and track bars with their read-only number edits, and the red mark
// of a field that holds something invalid.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QTabWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A group box of radio buttons laid out in columns, read and set by item index (-1 none).
class TRadioGroup : public QGroupBox {
public:
  TRadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
              QWidget *parent = nullptr);

  int ItemIndex() const;
  // Selects an item without running Clicked; past the last item the last one, below 0 none.
  void SetItemIndex(int index);
  int Count() const;
  // The radio button of one item (for tests and screenshots).
  QWidget *Item(int index) const;

  // Runs when the user (or a test) clicks an item.
  std::function<void(int index)> Clicked;

private:
  QButtonGroup *buttons_;
};

// A read-only report list: whole-row selection, one selected row at most, lines between the
// cells, no sorting by column click.
QTreeWidget *NewReportList(const QString &name, const QStringList &columns, QWidget *parent);
// The selected row, or null.
QTreeWidgetItem *SelectedRow(const QTreeWidget *list);
int SelectedIndex(const QTreeWidget *list);
void SelectRow(QTreeWidget *list, QTreeWidgetItem *row);

// A line edit named name with a label above it; the label is named "lbl" + name without its F.
struct TLabelledEdit {
  QLabel *Label;
  QLineEdit *Edit;
};
TLabelledEdit NewLabelledEdit(const QString &name, const QString &caption, QWidget *parent);

// An up-down: a spin box whose own edit is read-only and carries editName.
QSpinBox *NewUpDown(const QString &name, const QString &editName, int minimum, int maximum,
                    QWidget *parent);

// A track bar with a read-only edit beside it that shows its position.
QSlider *NewTrackBar(const QString &name, Qt::Orientation orientation, int minimum, int maximum,
                     QWidget *parent);
QLineEdit *NewPositionEdit(const QString &name, QSlider *bar, QWidget *parent);

// The window colour for a valid field, red for an invalid one.
void MarkInvalid(QWidget *field, bool invalid);
bool IsMarkedInvalid(const QWidget *field);

// A label, a check box, a button and a page of a page control, named name, with the caption.
QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent);
QCheckBox *NewCheckBox(const QString &name, const QString &caption, QWidget *parent);
QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent);
QWidget *NewPage(const QString &name, QTabWidget *pages, const QString &caption);
