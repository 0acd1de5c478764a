// The table of kplinput-about.so: the about page shown over the host's window; see aboutpage.h.
#include "plugin-input/aboutpage.h"

#include "plugin-input/aboutdlg.h"
#include "shared/sidemodule.h"

#include <QApplication>
#include <QWidget>

namespace {

void Show(WaveStreamWindow parent, const QString &caption, const QString &pluginPath,
          const QString &libraryCaption, const QString &libraryVersion) {
  try {
    // A dialog needs the host's widget application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
      return;
    QWidget *owner = parent ? QWidget::find(reinterpret_cast<WId>(parent)) : nullptr;
    TAboutDlg dialog(owner, caption, pluginPath, libraryCaption, libraryVersion);
    dialog.exec();
  } catch (...) {
    // Nothing may cross the plug-in's boundary; a page that cannot be shown is simply not shown.
  }
}

const TInputAboutPage kPage{Show};

} // namespace

QUARROW_SIDE_MODULE(kInputAboutInterface, &kPage)
