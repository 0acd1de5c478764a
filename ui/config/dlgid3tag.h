// TDlgID3TagDef: the dialog that edits one ID3 tag definition, a tag name and a tag text that
// may hold macro references. Both fields are checked as they are typed; the system macros of the
// chosen level can be inserted into the text by double click, Enter or drag; and a name that
// another row of the owner's tag list already uses is refused unless the user leaves without
// registering.
#pragma once

#include "macros/catalogue.h"

#include <QDialog>
#include <QLineEdit>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class TConfigPrompts;
class TRadioGroup;

// The tag text edit: it takes drops from the macro list only, and hands them to the dialog.
class TMacroDropEdit : public QLineEdit {
public:
  explicit TMacroDropEdit(QWidget *parent) : QLineEdit(parent) {}

  // The widget whose drags are accepted, and what a drop from it does.
  QWidget *DragSource = nullptr;
  std::function<void()> Dropped;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

class TDlgID3TagDef : public QDialog {
public:
  // ownerList: the settings dialog's tag list, whose rows the duplicate check looks at; null
  // for no check.
  TDlgID3TagDef(QWidget *parent, QTreeWidget *ownerList, TConfigPrompts &prompts);

  void SetTagName(const QString &text);
  void SetTagText(const QString &text);
  QString TagName() const;
  QString TagText() const;

  // Inserts the macro of the selected row at the end of the tag text.
  void InsertSelectedMacro();

  QLineEdit *FTagName;
  TMacroDropEdit *FTagText;
  TRadioGroup *rbgMacroType;
  QTreeWidget *FMacroName;
  QPlainTextEdit *mmDesc;
  QPushButton *btnOK;
  QPushButton *btnCancel;
  QStatusBar *StatusBar;

  // The duplicate check runs when the dialog closes with OK.
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rbgMacroTypeClick();
  void CheckName();
  void CheckText();
  void UpdateOKButton();
  bool IsDuplicate() const;

  QTreeWidget *ownerList_;
  TConfigPrompts &prompts_;
  TMacroDefList macros_;
  bool nameInvalid_ = true;
  bool textInvalid_ = true;
};
