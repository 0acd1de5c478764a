// The table of kplape-dialog.so: the dialog shown over the host's window; see apedialog.h.
#include "plugin-ape/apedialog.h"

#include "plugin-ape/configape.h"
#include "shared/sidemodule.h"

#include <QApplication>
#include <QWidget>

namespace {

bool Execute(WaveStreamWindow parent, int page, int &compressionLevel, const QString &pluginPath,
             int macVersion, bool encodingPage) {
  // A dialog needs the host's widget application.
  if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
    return false;
  QWidget *owner = parent ? QWidget::find(reinterpret_cast<WId>(parent)) : nullptr;
  return ExecuteConfigDlg(owner, page, compressionLevel, pluginPath, macVersion, encodingPage);
}

const TApeDialog kDialog{Execute};

} // namespace

QUARROW_SIDE_MODULE(kApeDialogInterface, &kDialog)
