// The about page, laid out on a grid: captions in the first column, values in the second.
#include "plugin-input/aboutdlg.h"

#include "messages/error.h"
#include "plugin-input/strinput.h"
#include "shared/fileverinfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Each label gets an object name, so it can be found by name, and selectable text, so its value
// can be copied; owner, as its Qt parent, deletes it.
QLabel *NewLabel(QWidget *owner, const char *name, const QString &text = QString()) {
  auto *label = new QLabel(text, owner);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget *parent, const QString &caption, const QString &pluginPath,
                     const QString &libraryName, const QString &libraryVersion)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("TAboutDlg"));
  setWindowTitle(caption);

  FProductName = NewLabel(this, "FProductName");
  // Only the product name is bold: a copy of the label's font is changed and set back.
  QFont bold = FProductName->font();
  bold.setBold(true);
  FProductName->setFont(bold);
  lblFileVersion = NewLabel(this, "lblFileVersion", strinput::_txt_lblFileVersion);
  FFileVersion = NewLabel(this, "FFileVersion");
  FLegalCopyright = NewLabel(this, "FLegalCopyright");
  lblFileDescription = NewLabel(this, "lblFileDescription", strinput::_txt_lblFileDescription);
  FFileDescription = NewLabel(this, "FFileDescription");
  lblComments = NewLabel(this, "lblComments", strinput::_txt_lblComments);
  FComments = NewLabel(this, "FComments");
  // arg puts the library's name into the caption's placeholder.
  lblLibraryVer = NewLabel(this, "lblLibraryVer", strinput::_txt_s_lblLibraryVer.arg(libraryName));
  FLibraryVer = NewLabel(this, "FLibraryVer", libraryVersion);

  try {
    TFileVerInfo info(pluginPath);
    // When Load returns false, the value labels stay empty.
    if (info.Load(-1)) {
      FProductName->setText(info.ProductName);
      FFileVersion->setText(info.FileVersion);
      FLegalCopyright->setText(info.LegalCopyright);
      FFileDescription->setText(info.FileDescription);
      FComments->setText(info.Comments);
    }
  } catch (const TError &) {
    // No readable version block: the page shows its captions and the library's version only.
  }

  btnOK = new QPushButton(strinput::_txt_btnOK, this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  grid->addWidget(FProductName, 0, 0, 1, 2);
  grid->addWidget(lblFileVersion, 1, 0);
  grid->addWidget(FFileVersion, 1, 1);
  grid->addWidget(FLegalCopyright, 2, 1);
  grid->addWidget(lblFileDescription, 3, 0);
  grid->addWidget(FFileDescription, 3, 1);
  grid->addWidget(lblComments, 4, 0);
  grid->addWidget(FComments, 4, 1);
  grid->addWidget(lblLibraryVer, 5, 0);
  grid->addWidget(FLibraryVer, 5, 1);

  auto *buttons = new QHBoxLayout;
  // Stretches on both sides center the OK button.
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addStretch();

  // Given this, the vertical layout becomes the dialog's own, and the nested grid and button row
  // are owned through it.
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(16);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it and it
  // grows to fit long version strings.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
