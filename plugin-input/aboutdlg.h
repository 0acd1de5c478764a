// TAboutDlg: the about page of an input plug-in: the plug-in file's version strings and the
// version of the library that decodes for it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutDlg : public QDialog {
public:
  // Filled from the version block of `pluginPath`; `libraryName` names the decoding library in
  // its caption ("libFLAC"), `libraryVersion` is the version it reports.
  TAboutDlg(QWidget *parent, const QString &caption, const QString &pluginPath,
            const QString &libraryName, const QString &libraryVersion);

  QLabel *FProductName;
  QLabel *lblFileVersion;
  QLabel *FFileVersion;
  QLabel *FLegalCopyright;
  QLabel *lblFileDescription;
  QLabel *FFileDescription;
  QLabel *lblComments;
  QLabel *FComments;
  QLabel *lblLibraryVer;
  QLabel *FLibraryVer;
  QPushButton *btnOK;
};
