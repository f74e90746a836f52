/*
 * Reads the pointer, modifier keys, clock and primary screen through Qt and the steady clock.
 * Queries keep no state; only SnapshotStale does, by remembering when it last answered true.
 */
#include "platform/QtPlatform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
using Clock = std::chrono::steady_clock;
// A tick reads the input several times within far less than this.
constexpr auto SnapshotLifetime = std::chrono::milliseconds(1);
}  // namespace

// Out of line: the Wayland module calls them from the program (the exports).
TQtPlatform::TQtPlatform() = default;
TQtPlatform::~TQtPlatform() = default;

bool TQtPlatform::SnapshotStale() {
  const auto Now = Clock::now();
  // A true answer restarts the lifetime, so a second call right after it gets false: the caller
  // must refresh on true.
  if (Now - SnapshotAt < SnapshotLifetime) return false;
  SnapshotAt = Now;
  return true;
}

TPointerState TQtPlatform::QueryPointer() {
  TPointerState State;
  State.Pos = QCursor::pos();
  State.LeftDown = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
  // Asks the window system for the keys held now, while mouseButtons() reflects only events Qt has
  // received.
  const Qt::KeyboardModifiers Mods = QGuiApplication::queryKeyboardModifiers();
  State.Ctrl = Mods & Qt::ControlModifier;
  State.Shift = Mods & Qt::ShiftModifier;
  State.Alt = Mods & Qt::AltModifier;
  return State;
}

uint32_t TQtPlatform::GetTickCount() {
  const auto Ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  // Wraps to 0 about every 49.7 days, so compare ticks by unsigned subtraction.
  return static_cast<uint32_t>(Ms.count());
}

QRect TQtPlatform::ScreenRect() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry() : QRect();
}

QRect TQtPlatform::WorkArea() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry() : QRect();
}
