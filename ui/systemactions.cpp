// The beep and the power-off through systemd-logind.
#include "ui/systemactions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";

// Empty when the system bus has no logind or the call fails; CanPowerOff and PowerOff both read
// this answer.
QString CanPowerOffAnswer() {
  QDBusInterface manager(kService, kPath, kInterface, QDBusConnection::systemBus());
  if (!manager.isValid())
    return {};
  const QDBusReply<QString> reply = manager.call(QStringLiteral("CanPowerOff"));
  return reply.isValid() ? reply.value() : QString();
}

} // namespace

void TDesktopSystemActions::Beep() {
  QApplication::beep();
}

bool TDesktopSystemActions::CanPowerOff() {
  const QString answer = CanPowerOffAnswer();
  // "challenge" means logind allows the power-off after the user authenticates, so it counts as
  // possible too.
  return answer == QLatin1String("yes") || answer == QLatin1String("challenge");
}

bool TDesktopSystemActions::PowerOff() {
  // On "challenge" the call asks logind to allow an authentication prompt.
  const bool interactive = CanPowerOffAnswer() == QLatin1String("challenge");
  QDBusInterface manager(kService, kPath, kInterface, QDBusConnection::systemBus());
  if (!manager.isValid())
    return false;
  const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), interactive);
  // Only a method reply counts as success; an error reply gives false.
  return reply.type() == QDBusMessage::ReplyMessage;
}
