// quarrow: the desktop program. Checks the system, creates the main window, reads the command
// line and runs the message loop; an error that escapes is shown in the standard error box.
#include "messages/error.h"
#include "platform/osversion.h"
#include "platform/process.h"
#include "ui/formmain.h"
#include "ui/formtexts.h"
#include "ui/qttranslation.h"
#include "ui/quitsignals.h"
#include "ui/systemactions.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

namespace {

bool AsksForHelp(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return true;
  return false;
}

} // namespace

int main(int argc, char *argv[]) {
  // The help needs no display.
  if (AsksForHelp(argc, argv)) {
    std::fprintf(stdout, "%s\n", formtext::Usage.toUtf8().constData());
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quarrow"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quarrow"));
  LoadQtTranslation(app);
  IgnoreSigPipe();
  QString failure;
  try {
    CheckSupportedOS();
    TDesktopSystemActions system;
    TFormMain form(system);
    const TQuitSignals quitSignals([&form](int) { form.QuitBySignal(); });
    QStringList args = QApplication::arguments();
    args.removeFirst();
    form.ProcessCommandLine(args);
    form.show();
    app.exec();
    return 0;
  } catch (const TError &e) {
    failure = e.Message;
  } catch (const std::exception &e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  QMessageBox::critical(nullptr, formtext::ApplicationTitle, failure);
  return 0;
}
