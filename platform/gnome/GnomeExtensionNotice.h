#pragma once
// Tells the user, in the log and in a notification of the desktop's, when
// Murel's GNOME Shell extension is not there to show the corner and the
// panel: at start, or some time after it went (not while the screen is
// locked, when the shell turns every extension off), with what is missing
// and what helps. Where the shell can enable it, the notification offers
// that; it always offers to quit, as a desktop without the extension shows
// Murel nowhere else. The extension's return closes the notification and
// says so once. Nothing waits on the shell.
#include "platform/gnome/DesktopNotice.h"
#include "platform/gnome/GnomeExtensionAdvice.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstdint>

class QDBusMessage;

class TGnomeExtensionNotice : public QObject {
  Q_OBJECT
 public:
  explicit TGnomeExtensionNotice(QDBusConnection Bus, QObject* Parent = nullptr);

  // What the platform sees: the extension answers Murel, or not (yet).
  void ExtensionThere(bool There);

 private slots:
  void ShellSignal(const QDBusMessage& Message);

 private:
  enum class TPhase {
    Unknown,
    There,
    // Gone a moment ago, or the screen is locked: perhaps back soon.
    Settling,
    // Asking the shell why, or told.
    Missing,
  };
  void Settled();
  void Explain();
  void Tell(const TGnomeExtensionFacts& Facts);
  void Enable();

  QDBusConnection Bus;
  TPhase Phase = TPhase::Unknown;
  // It was there earlier in this run.
  bool Left = false;
  bool Locked = false;
  QString Told;
  // Answers to an earlier question are stale.
  uint64_t Asked = 0;
  // The shell says it is enabled but it has not come yet: given a while.
  bool WaitedForEnabled = false;
  // The shell was not on the bus when asked.
  bool AwaitingShell = false;
  QTimer Settle;
  QTimer Awaited;
  TDesktopNotice Notice;
};
