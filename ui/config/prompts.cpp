// The real prompts: message boxes, file dialogs and the desktop's link handling.
#include "ui/config/prompts.h"

#include "ui/config/captions.h"
#include "ui/formtexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>

bool TConfigPrompts::Confirm(QWidget *parent, const QString &question) {
  return QMessageBox::question(parent, formtext::ApplicationTitle, question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TConfigPrompts::ShowError(QWidget *parent, const QString &message) {
  QMessageBox::critical(parent, formtext::ApplicationTitle, message);
}

namespace {

// Folders and the files that may be run. (QDir's permission filters cannot say this: asking
// for executable files hides every readable one.)
class TExecutableFilter final : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (files == nullptr)
      return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    return info.isDir() || (info.isFile() && info.isExecutable());
  }
};

} // namespace

void SetUpLameChooser(QFileDialog &dialog, const QString &start) {
  // Programs on this platform carry no extension: the chooser lists executable files.
  dialog.setWindowTitle(cfgtxt::dlgLameSelect);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(cfgtxt::LameFilter);
  dialog.setProxyModel(new TExecutableFilter(&dialog));
  // Sizes, types and dates are cut short at the dialog's first widths: each folder listed
  // widens them to what they hold, and the places list shows its names.
  auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  auto *files = dialog.findChild<QFileSystemModel *>();
  if (view != nullptr && files != nullptr)
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
      for (int column = 1; column < view->model()->columnCount(); ++column)
        view->resizeColumnToContents(column);
    });
  if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
    splitter->setSizes({180, 600});
  const QFileInfo startInfo(start);
  if (startInfo.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(start);
  }
}

QString TConfigPrompts::ChooseLameFile(QWidget *parent, const QString &start) {
  QFileDialog dialog(parent);
  SetUpLameChooser(dialog, start);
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
