/*
 * Follows whether the extension is present and, when it is missing, tells the user why in the log
 * and in a notification. ExtensionThere drives the phases: a first report of absence goes straight
 * to Missing, while a loss after There passes through Settling, where a locked screen holds it. In
 * Missing, Explain puts two questions to the shell and Tell reports once both are answered. Asked
 * is shared by all these questions: raising it makes earlier answers stale, so each callback
 * compares it, and the phase, before acting.
 */
#include "platform/gnome/GnomeExtensionNotice.h"

#include "support/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <memory>

namespace {

const QString& Uuid = GnomeExtensionUuid;
const QString Shell = QStringLiteral("org.gnome.Shell");
const QString ShellPath = QStringLiteral("/org/gnome/Shell");
const QString Extensions = QStringLiteral("org.gnome.Shell.Extensions");
const QString ScreenSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/gnome/ScreenSaver");

// The shell answers at once unless it is in trouble.
constexpr int AskBound = 2000;
// An extension turned off and on again (the shell restarting, the screen
// locking) is back within this.
constexpr int SettleMs = 2000;
// The shell says the extension is enabled; it takes its name soon after.
constexpr int EnabledWaitMs = 5000;

QDBusMessage ShellCall(const QString& Method, const QList<QVariant>& Args) {
  QDBusMessage Call = QDBusMessage::createMethodCall(Shell, ShellPath, Extensions, Method);
  Call.setArguments(Args);
  // Keeps the bus from starting a shell just to answer; the call fails instead, which Explain
  // takes as the shell missing.
  Call.setAutoStartService(false);
  return Call;
}

bool Enabled(int State) {
  return State == GnomeExtensionState::Enabled || State == GnomeExtensionState::Enabling;
}

}  // namespace

TGnomeExtensionNotice::TGnomeExtensionNotice(QDBusConnection Bus, QObject* Parent)
    : QObject(Parent), Bus(Bus), Notice(Bus, this) {
  Settle.setSingleShot(true);
  connect(&Settle, &QTimer::timeout, this, &TGnomeExtensionNotice::Settled);
  Awaited.setSingleShot(true);
  // The shell called the extension enabled, yet it has not appeared in time. The flag makes Tell
  // report that now instead of waiting once more.
  connect(&Awaited, &QTimer::timeout, this, [this] {
    if (Phase != TPhase::Missing) return;
    WaitedForEnabled = true;
    Explain();
  });
  this->Bus.connect(Shell, ShellPath, Extensions, QStringLiteral("ExtensionStateChanged"), this,
                    SLOT(ShellSignal(QDBusMessage)));
  this->Bus.connect(ScreenSaver, ScreenSaverPath, ScreenSaver, QStringLiteral("ActiveChanged"),
                    this, SLOT(ShellSignal(QDBusMessage)));
  // Murel started before the shell (or the shell restarts): asked again
  // once it is there.
  auto* ShellWatch =
      new QDBusServiceWatcher(Shell, this->Bus, QDBusServiceWatcher::WatchForRegistration, this);
  // AwaitingShell is set only when the last question found no shell on the bus, so a shell that
  // registers at other times causes no new question.
  connect(ShellWatch, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    if (Phase == TPhase::Missing && AwaitingShell) Explain();
  });
  // The keys are those Tell gives its actions.
  Notice.OnAction = [this](const QString& Key) {
    if (Key == QLatin1String("enable")) {
      Enable();
    } else if (Key == QLatin1String("quit")) {
      qCInfo(lcInput) << "quitting, as the notification asked";
      QCoreApplication::quit();
    }
  };
}

void TGnomeExtensionNotice::ExtensionThere(bool There) {
  if (There) {
    if (Phase == TPhase::There) return;
    // Read before Told is cleared below; the good news is logged only if the user had been told of
    // trouble.
    const bool WasTold = !Told.isEmpty();
    Phase = TPhase::There;
    Settle.stop();
    Awaited.stop();
    // Makes answers still on their way stale, so that none reports the extension missing after its
    // return.
    ++Asked;
    Told.clear();
    WaitedForEnabled = false;
    AwaitingShell = false;
    Notice.Close();
    if (WasTold)
      qCWarning(lcInput) << "Murel's GNOME Shell extension is running now: the screen corner and "
                            "the panel work.";
    return;
  }
  switch (Phase) {
    case TPhase::Unknown:
      Phase = TPhase::Missing;
      Explain();
      break;
    case TPhase::There:
      // Stays set from here on, so later advice says that the extension stopped and not that it is
      // not running.
      Left = true;
      Phase = TPhase::Settling;
      qCInfo(lcInput) << "Murel's GNOME Shell extension left; waiting a moment for it to return";
      Settle.start(SettleMs);
      break;
    // Missing and Settling already deal with the absence; a repeated report must not restart the
    // timer or the questions.
    default:
      break;
  }
}

void TGnomeExtensionNotice::Settled() {
  if (Phase != TPhase::Settling) return;
  // The shell turns every extension off while the screen is locked.
  QDBusMessage Ask = QDBusMessage::createMethodCall(ScreenSaver, ScreenSaverPath, ScreenSaver,
                                                    QStringLiteral("GetActive"));
  Ask.setAutoStartService(false);
  const uint64_t Question = ++Asked;
  auto* Pending = new QDBusPendingCallWatcher(Bus.asyncCall(Ask, AskBound), this);
  connect(Pending, &QDBusPendingCallWatcher::finished, this,
          [this, Question](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            if (Question != Asked || Phase != TPhase::Settling) return;
            const QDBusPendingReply<bool> Reply = *Call;
            // An error or a timeout counts as unlocked, so a desktop without this screen saver
            // service still gets its explanation.
            Locked = Reply.isValid() && Reply.value();
            if (Locked) {
              qCInfo(lcInput) << "the screen is locked; Murel's GNOME Shell extension returns "
                                 "when it is unlocked";
              // The phase stays Settling with the timer stopped; the unlock signal in ShellSignal
              // starts it again.
              return;
            }
            Phase = TPhase::Missing;
            Explain();
          });
}

void TGnomeExtensionNotice::ShellSignal(const QDBusMessage& Message) {
  const QList<QVariant> Args = Message.arguments();
  if (Message.member() == QLatin1String("ActiveChanged")) {
    Locked = !Args.isEmpty() && Args[0].toBool();
    // Unlocking gives the extension the full wait again before it is taken as missing. Locking
    // needs no step here, since Settled asks for the lock state itself.
    if (!Locked && Phase == TPhase::Settling) Settle.start(SettleMs);
    return;
  }
  if (Args.size() != 2 || Args[0].toString() != Uuid || Phase != TPhase::Missing) return;
  const auto Info = qdbus_cast<QVariantMap>(Args[1]);
  // The state arrives as a floating-point number in the map, so it is rounded before it is
  // compared.
  if (Enabled(qRound(Info.value(QStringLiteral("state")).toDouble()))) {
    // Its name comes next.
    Awaited.start(EnabledWaitMs);
    return;
  }
  Explain();
}

// Sends both questions at once and joins their answers in a shared record, which the callbacks
// keep alive. A question that fails or times out still counts as answered and leaves its facts
// empty, so Tell is not held up by it.
void TGnomeExtensionNotice::Explain() {
  // Both answers, then the facts; a later question makes these stale.
  struct TAsked {
    TGnomeExtensionFacts Facts;
    int Pending = 2;
    bool ShellMissing = false;
  };
  auto Answers = std::make_shared<TAsked>();
  const uint64_t Question = ++Asked;
  AwaitingShell = false;
  const auto Answered = [this, Answers, Question] {
    // The count must go down first, for stale answers too: the first answer takes it from 2 to 1
    // and returns, the second to 0 and goes on.
    if (--Answers->Pending > 0 || Question != Asked || Phase != TPhase::Missing) return;
    if (Answers->ShellMissing) {
      AwaitingShell = true;
      return;
    }
    TGnomeExtensionFacts& Facts = Answers->Facts;
    // The folder the shell named has precedence; the data folders are searched only if it gave
    // none.
    if (Facts.Folder.isEmpty()) Facts.Folder = FindGnomeExtension();
    if (!Facts.Folder.isEmpty()) Facts.Versions = GnomeExtensionVersions(Facts.Folder);
    Tell(Facts);
  };

  auto* Info = new QDBusPendingCallWatcher(
      Bus.asyncCall(ShellCall(QStringLiteral("GetExtensionInfo"), {Uuid}), AskBound), this);
  connect(Info, &QDBusPendingCallWatcher::finished, this,
          [Answers, Answered](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            const QDBusMessage Reply = Call->reply();
            if (Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty()) {
              const auto Map = qdbus_cast<QVariantMap>(Reply.arguments().first());
              // Keys missing from the map give state 0 and empty texts, the same as an extension
              // unknown to the shell.
              Answers->Facts.State = qRound(Map.value(QStringLiteral("state")).toDouble());
              Answers->Facts.Folder = Map.value(QStringLiteral("path")).toString();
              Answers->Facts.Error = Map.value(QStringLiteral("error")).toString();
            } else if (Reply.errorName() ==
                           QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                       Reply.errorName() ==
                           QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
              Answers->ShellMissing = true;
            }
            Answered();
          });

  QDBusMessage Version = QDBusMessage::createMethodCall(
      Shell, ShellPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  Version.setArguments({Extensions, QStringLiteral("ShellVersion")});
  Version.setAutoStartService(false);
  auto* VersionCall = new QDBusPendingCallWatcher(Bus.asyncCall(Version, AskBound), this);
  connect(VersionCall, &QDBusPendingCallWatcher::finished, this,
          [Answers, Answered](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            const QDBusMessage Reply = Call->reply();
            // Properties.Get wraps the value in a variant of its own, which has to be opened
            // before the text can be read.
            if (Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty())
              Answers->Facts.ShellVersion =
                  qvariant_cast<QDBusVariant>(Reply.arguments().first()).variant().toString();
            Answered();
          });
}

void TGnomeExtensionNotice::Tell(const TGnomeExtensionFacts& Facts) {
  // An enabled extension is given time to appear before anything is said. If Awaited runs out, it
  // sets WaitedForEnabled and asks again, and the second pass goes on to the advice.
  if (Enabled(Facts.State) && !WaitedForEnabled) {
    Awaited.start(EnabledWaitMs);
    return;
  }
  const QString Line = GnomeExtensionAdvice(Facts, Left);
  // State changes can lead here repeatedly with the same result; comparing the whole text keeps
  // the log and the notification from repeating it.
  if (Line == Told) return;
  Told = Line;
  qCWarning(lcInput).noquote() << Line;
  const TGnomeExtensionAdvice Advice = AdviseOnGnomeExtension(Facts);
  // In English, as the log's line: the advice it carries is the log's.
  QList<TDesktopNotice::TAction> Actions;
  if (Advice.CanEnable)
    Actions.append({QStringLiteral("enable"), QStringLiteral("Enable the extension")});
  Actions.append({QStringLiteral("quit"), QStringLiteral("Quit Murel")});
  // The body is escaped because notification servers may read it as markup, and a path or the
  // shell's error text can contain < or &.
  Notice.Show(Left ? QStringLiteral("Murel's GNOME Shell extension stopped")
                   : QStringLiteral("Murel needs its GNOME Shell extension"),
              (QStringLiteral("Without it Murel shows no screen corner and no panel on GNOME. ") +
               Advice.Details)
                  .toHtmlEscaped(),
              Actions);
}

void TGnomeExtensionNotice::Enable() {
  // Takes the count without raising it: enabling does not make a running question stale, but a
  // question asked or a return of the extension meanwhile keeps the failure below from explaining
  // again.
  const uint64_t Question = Asked;
  auto* Pending = new QDBusPendingCallWatcher(
      Bus.asyncCall(ShellCall(QStringLiteral("EnableExtension"), {Uuid}), AskBound), this);
  connect(Pending, &QDBusPendingCallWatcher::finished, this,
          [this, Question](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            const QDBusPendingReply<bool> Reply = *Call;
            // Nothing to do on success: the extension's arrival is reported through
            // ExtensionThere, which also closes the notification.
            if (Reply.isValid() && Reply.value()) return;
            qCWarning(lcInput).noquote() << "GNOME Shell did not enable Murel's extension"
                                         << (Reply.isError() ? Reply.error().message() : QString());
            if (Phase != TPhase::Missing || Question != Asked) return;
            // Said again, in a notification of its own: the last one is gone.
            Told.clear();
            // With Told empty, Tell lets the same text through instead of dropping it as a repeat.
            Explain();
          });
}
