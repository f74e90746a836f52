/*
 * Builds notification calls for the session bus, sends them without waiting and keeps their
 * pending replies in one list that sending and settling share. Each send first drops the replies
 * that have finished, so the list does not grow with every notification. Settling waits for those
 * left and empties the list.
 */
#include "support/DesktopNotification.h"

#include "support/ProgramPath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <vector>

namespace {
// A service that does not answer within this is taken as absent.
constexpr int AnswerTimeout = 1000;

// No lock guards this list, so sending and settling must stay on one thread.
std::vector<QDBusPendingCall>& Pending() {
  static std::vector<QDBusPendingCall> Calls;
  return Calls;
}
}  // namespace

void NotifyDesktop(const QString& Summary, const QString& Body) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) return;
  const QDBusMessage Call = NotifyCall(0, QStringLiteral("dialog-warning"), Summary, Body);
  auto& Calls = Pending();
  Calls.erase(std::remove_if(Calls.begin(), Calls.end(),
                             [](const QDBusPendingCall& C) { return C.isFinished(); }),
              Calls.end());
  Calls.push_back(Bus.asyncCall(Call, AnswerTimeout));
}

QDBusMessage NotifyCall(uint32_t Replaces, const QString& Icon, const QString& Summary,
                        const QString& Body, const QStringList& Actions) {
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  Call.setAutoStartService(false);
  // Urgency normal: a critical one would stay until dismissed.
  const QVariantMap Hints{{QStringLiteral("desktop-entry"), QStringLiteral("murel")},
                          {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
  // Order and types form the D-Bus signature susssasa{sv}i: Replaces has to go out unsigned and
  // the last value as a signed int, where -1 leaves the expiry to the service.
  Call << ApplicationTitle() << Replaces << Icon << Summary << Body << Actions << Hints << int(-1);
  return Call;
}

void SettleNotifications() {
  for (QDBusPendingCall& Call : Pending()) Call.waitForFinished();
  Pending().clear();
}
