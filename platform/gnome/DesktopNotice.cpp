/*
 * Puts a notification on the desktop's server through D-Bus calls that do not block. Show sends
 * the request and keeps the server's number in Id once the answer arrives; Close and the server's
 * closing signal set Id back to 0, which stands for nothing shown. Show and Close both raise
 * Asked, so an answer can tell whether a later call has overtaken it.
 */
#include "platform/gnome/DesktopNotice.h"

#include "support/DesktopNotification.h"
#include "support/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = Service;

QDBusMessage ServerCall(const QString& Method, const QList<QVariant>& Args) {
  QDBusMessage Call = QDBusMessage::createMethodCall(Service, Path, Interface, Method);
  Call.setArguments(Args);
  // A desktop without a server of its own is not given one for this.
  Call.setAutoStartService(false);
  return Call;
}
}  // namespace

TDesktopNotice::TDesktopNotice(QDBusConnection Bus, QObject* Parent)
    : QObject(Parent), Bus(std::move(Bus)) {
  for (const char* Name : {"ActionInvoked", "NotificationClosed"})
    this->Bus.connect(Service, Path, Interface, QLatin1String(Name), this,
                      SLOT(Signal(QDBusMessage)));
  // Its actions would speak for a program that is gone.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &TDesktopNotice::Close);
}

TDesktopNotice::~TDesktopNotice() { Close(); }

void TDesktopNotice::Show(const QString& Summary, const QString& Body,
                          const QList<TAction>& Actions) {
  QStringList Pairs;
  for (const TAction& Action : Actions) Pairs << Action.Key << Action.Label;
  const uint64_t Request = ++Asked;
  auto* Pending = new QDBusPendingCallWatcher(
      Bus.asyncCall(NotifyCall(Id, QStringLiteral("murel"), Summary, Body, Pairs)), this);
  connect(Pending, &QDBusPendingCallWatcher::finished, this,
          [this, Request](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            const QDBusPendingReply<uint32_t> Reply = *Call;
            if (Reply.isError()) {
              qCDebug(lcInput) << "no notification:" << Reply.error().message();
              return;
            }
            // Two Shows sent while Id is 0 get a number each: the first's 7 is stale and differs
            // from Id, so 7 is closed, and the second's 8 is kept. Had both replaced 5, the stale
            // answer would name 5 too, which is still in use and stays.
            if (Request != Asked) {
              // Asked for afresh meanwhile, in a notification of its own.
              if (Reply.value() != Id)
                Bus.call(ServerCall(QStringLiteral("CloseNotification"), {Reply.value()}),
                         QDBus::NoBlock);
              return;
            }
            Id = Reply.value();
          });
}

void TDesktopNotice::Close() {
  // Raised even when Id is 0: a Show may still be unanswered, and its answer must then count as
  // stale and close what it names.
  ++Asked;
  if (Id == 0) return;
  Bus.call(ServerCall(QStringLiteral("CloseNotification"), {Id}), QDBus::NoBlock);
  Id = 0;
}

void TDesktopNotice::Signal(const QDBusMessage& Message) {
  const QList<QVariant> Args = Message.arguments();
  // The signals also tell of other programs' notifications. An argument that is no number reads as
  // 0, which the first test keeps from matching.
  if (Id == 0 || Args.size() != 2 || Args[0].toUInt() != Id) return;
  if (Message.member() == QLatin1String("NotificationClosed")) {
    Id = 0;
    return;
  }
  const QString Key = Args[1].toString();
  // The servers that keep a notification after its action close it next.
  if (OnAction) OnAction(Key);
}
