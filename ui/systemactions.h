// TSystemActions: what the main window asks of the system at the end of a run: the beep and
// the power-off. The program uses the desktop's beep and systemd-logind over D-Bus; tests put
// a recording fake in its place, so that no test ever powers a machine off.
#pragma once

class TSystemActions {
public:
  virtual ~TSystemActions() = default;
  // The default system sound.
  virtual void Beep() = 0;
  // Whether this user may power the machine off (logind's CanPowerOff says "yes", or
  // "challenge" when an authentication agent may ask).
  virtual bool CanPowerOff() = 0;
  // Asks the system to power off; false when it refused.
  virtual bool PowerOff() = 0;
};

// QApplication::beep and org.freedesktop.login1.Manager on the system bus.
class TDesktopSystemActions final : public TSystemActions {
public:
  void Beep() override;
  bool CanPowerOff() override;
  bool PowerOff() override;
};
