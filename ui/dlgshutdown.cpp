// The shutdown question and its countdown.
#include "ui/dlgshutdown.h"

#include "ui/formtexts.h"
#include "ui/systemactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The countdown in milliseconds; the bar's range of 0 to 100 is this divided by 100.
constexpr int kCountdownMs = 10000;

} // namespace

// A title bar only, with the default window buttons turned off, and a fixed size.
TDlgAskShutdown::TDlgAskShutdown(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("DlgAskShutdown"));
  setWindowTitle(formtext::ShutdownCaption);
  setModal(true);

  auto *text = new QLabel(formtext::ShutdownQuestion, this);
  text->setObjectName(QStringLiteral("StaticText1"));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  auto *ok = new QPushButton(formtext::ShutdownOK, this);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  auto *cancel = new QPushButton(formtext::ShutdownCancel, this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(12);
  layout->addWidget(text);
  layout->addWidget(ProgressBar);
  layout->addLayout(buttons);
  // The layout fixes the dialog at its size hint.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The countdown runs from construction, not from when exec shows the dialog.
  start_.start();
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TDlgAskShutdown::TimerTimer);
  Timer->start();
}

void TDlgAskShutdown::TimerTimer() {
  const qint64 elapsed = start_.elapsed();
  // Stopping first keeps further ticks from calling accept again.
  if (elapsed > kCountdownMs) {
    Timer->stop();
    accept();
    return;
  }
  // Elapsed tenths of a second: 4250 ms shows 42 of 100.
  ProgressBar->setValue(static_cast<int>(elapsed / 100));
}

void AskShutdown(TSystemActions &system, QWidget *parent) {
  TDlgAskShutdown dialog(parent);
  dialog.adjustSize();
  // Centred on the available area of its screen before exec shows it.
  if (const QScreen *screen = dialog.screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  // Cancel or closing the dialog ends here without powering off.
  if (dialog.exec() != QDialog::Accepted)
    return;
  // When powering off is not allowed, nothing happens and nothing is shown.
  if (system.CanPowerOff())
    system.PowerOff();
}
