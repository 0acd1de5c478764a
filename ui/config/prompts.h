// TConfigPrompts: everything the settings dialog and its two small dialogs ask of the user or of
// the desktop outside their own controls: modal questions, the standard error message box, the
// file and folder choosers, running a nested dialog and opening a link. The dialogs reach them
// only through this object, so that tests answer them without anything blocking on screen.
#pragma once

#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

class TConfigPrompts {
public:
  virtual ~TConfigPrompts() = default;

  // A confirmation with the buttons Yes and No, No the default; true for Yes.
  virtual bool Confirm(QWidget *parent, const QString &question);
  // The program's standard error message box.
  virtual void ShowError(QWidget *parent, const QString &message);
  // The LAME program chooser: executable files, starting at start. Empty when cancelled.
  virtual QString ChooseLameFile(QWidget *parent, const QString &start);
  // The tag settings file chooser in the program's directory; save asks before an existing file
  // is overwritten, open wants an existing file. Empty when cancelled.
  virtual QString ChooseTagFile(QWidget *parent, bool save);
  // A folder browser with a new-folder button. Empty when cancelled.
  virtual QString ChooseDirectory(QWidget *parent, const QString &caption, const QString &start);
  // Runs a dialog modally and returns its result.
  virtual int RunDialog(QDialog &dialog);
  // Opens a link target in the desktop's program for it.
  virtual void OpenUrl(const QString &target);
};

// Makes dialog the LAME program chooser (Qt's own dialog): folders and executable files,
// starting in start's folder with start selected.
void SetUpLameChooser(QFileDialog &dialog, const QString &start);

// The prompts that show real dialogs; used when a dialog is given none.
TConfigPrompts &DefaultConfigPrompts();
