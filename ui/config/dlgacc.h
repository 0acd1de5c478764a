// TDlgACCDef: the dialog that edits one compression coordinator rule: the macro whose value is
// tested (a system macro of text type from one of three lists, or any macro name typed in), the
// keywords, the condition and the compression level.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TSettings;

class TDlgACCDef : public QDialog {
public:
  enum { PageAlbum = 0, PageTrack = 1, PagePriority = 2, PageUser = 3 };

  // Reads the number of compression levels from settings under its shared lock.
  TDlgACCDef(QWidget *parent, TSettings &settings);

  // Selects the row of a system macro of that name (album, then track, then priority list), or
  // puts the name on the user macro page.
  void SetMacroName(const QString &name);
  void SetKeywords(const QString &text);
  // '^', '$' and '>' select their conditions, anything else "と一致する".
  void SetCondition(QChar condition);
  // 1..the number of levels selects that level, anything else CL3.
  void SetLevel(int n);

  // The selected row's macro on a list page (empty without one), the typed name on the user
  // macro page.
  QString MacroName() const;
  QString Keywords() const;
  QChar ConditionChar() const;
  // The chosen level, 0 when none is selected.
  int Level() const;

  QTabWidget *pgcMacro;
  QWidget *tbsAL;
  QWidget *tbsTL;
  QWidget *tbsPR;
  QWidget *tbsUD;
  QTreeWidget *FMacroAL;
  QTreeWidget *FMacroTL;
  QTreeWidget *FMacroPR;
  QLineEdit *FUserMacroName;
  QLabel *sttMacroName;
  QLineEdit *FKeyword;
  QComboBox *FCondition;
  QComboBox *FCL;
  QPushButton *btnOK;
  QPushButton *btnCancel;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QTreeWidget *ListOfPage(int page) const;
  void pgcMacroChange();
  void FMacroALChange();
  void FUserMacroNameChange();
  void FKeywordChange();
  void UpdateMacroText();
  void UpdateOKButton();
};
