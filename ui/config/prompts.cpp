// The real prompts: message boxes, file dialogs and the desktop's link handling.
#include "ui/config/prompts.h"

#include "ui/config/captions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

bool TConfigPrompts::Confirm(QWidget *parent, const QString &question) {
  return QMessageBox::question(parent, QCoreApplication::applicationName(), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TConfigPrompts::ShowError(QWidget *parent, const QString &message) {
  QMessageBox::critical(parent, QCoreApplication::applicationName(), message);
}

QString TConfigPrompts::ChooseLameFile(QWidget *parent, const QString &start) {
  // Programs on this platform carry no extension: the chooser lists executable files.
  QFileDialog dialog(parent, cfgtxt::dlgLameSelect, start);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(cfgtxt::LameFilter);
  dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
  if (!start.isEmpty())
    dialog.selectFile(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

QString TConfigPrompts::ChooseTagFile(QWidget *parent, bool save) {
  QFileDialog dialog(parent, cfgtxt::dlgTagFile, QCoreApplication::applicationDirPath());
  dialog.setNameFilter(cfgtxt::TagFileFilter);
  dialog.setDefaultSuffix(cfgtxt::TagFileSuffix);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

QString TConfigPrompts::ChooseDirectory(QWidget *parent, const QString &caption,
                                        const QString &start) {
  return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

int TConfigPrompts::RunDialog(QDialog &dialog) {
  return dialog.exec();
}

void TConfigPrompts::OpenUrl(const QString &target) {
  QDesktopServices::openUrl(QUrl(target));
}

TConfigPrompts &DefaultConfigPrompts() {
  static TConfigPrompts prompts;
  return prompts;
}
