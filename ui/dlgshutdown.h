// TDlgAskShutdown: the question whether to power the computer off after a run, answered with
// OK by itself after ten seconds; and AskShutdown, which asks it and then powers off.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;
class QTimer;
class TSystemActions;

class TDlgAskShutdown final : public QDialog {
public:
  explicit TDlgAskShutdown(QWidget *parent = nullptr);

  // Closes the dialog with OK once more than ten seconds have passed since it was made;
  // otherwise shows the elapsed time on the bar. Runs every 100 ms.
  void TimerTimer();

private:
  QProgressBar *ProgressBar;
  QTimer *Timer;
  QElapsedTimer start_;
};

// Shows the question modally; with OK (button or time-out) powers off when the system allows
// this user to. A refused power-off is not reported.
void AskShutdown(TSystemActions &system, QWidget *parent);
