#include "platform/QtPlatform.h"

#include "platform/RawInputWatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
// A tick reads the input several times within far less than this.
constexpr auto SnapshotLifetime = std::chrono::milliseconds(1);

::Display* X11Display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return X11 ? X11->display() : nullptr;
}

std::vector<KeySym> KeysymsOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_UP: return {XK_Up};
    case VK_DOWN: return {XK_Down};
    case VK_M: return {XK_m, XK_M};
    case VK_SUBTRACT: return {XK_KP_Subtract};
    default: return {};
  }
}

// Every keycode bound to one of the keysyms, at any level.
std::vector<int> KeycodesOf(::Display* Dpy, const std::vector<KeySym>& Syms) {
  std::vector<int> Codes;
  if (Syms.empty()) return Codes;
  int Min = 0, Max = 0, PerCode = 0;
  XDisplayKeycodes(Dpy, &Min, &Max);
  std::unique_ptr<KeySym, int (*)(void*)> Map(
      XGetKeyboardMapping(Dpy, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode), XFree);
  if (!Map) return Codes;
  for (int Code = Min; Code <= Max; ++Code) {
    bool Bound = false;
    for (int I = 0; I < PerCode && !Bound; ++I)
      for (KeySym Sym : Syms) Bound = Bound || Map.get()[(Code - Min) * PerCode + I] == Sym;
    if (Bound) Codes.push_back(Code);
  }
  return Codes;
}

}  // namespace

TQtPlatform::TQtPlatform() : Display(X11Display()) {
  if (auto* Dpy = static_cast<::Display*>(Display))
    for (int Key : {VK_UP, VK_DOWN, VK_M, VK_SUBTRACT}) Keycodes[Key] = KeycodesOf(Dpy, KeysymsOf(Key));
}

std::unique_ptr<QObject> TQtPlatform::WatchRawInput(std::function<void()> OnInput) {
  if (!Display) return nullptr;
  return TRawInputWatch::Create(std::move(OnInput));
}

bool TQtPlatform::SnapshotStale() {
  const auto Now = Clock::now();
  if (Now - SnapshotAt < SnapshotLifetime) return false;
  SnapshotAt = Now;
  return true;
}

TPointerState TQtPlatform::QueryPointer() {
  TPointerState State;
  if (auto* Dpy = static_cast<::Display*>(Display)) {
    Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0, WinX = 0, WinY = 0;
    unsigned Mask = 0;
    if (XQueryPointer(Dpy, DefaultRootWindow(Dpy), &Root, &Child, &RootX, &RootY, &WinX, &WinY,
                      &Mask)) {
      State.Pos = QPoint(RootX, RootY);
      State.LeftDown = (Mask & Button1Mask) != 0;
      State.Ctrl = (Mask & ControlMask) != 0;
      State.Shift = (Mask & ShiftMask) != 0;
      State.Alt = (Mask & Mod1Mask) != 0;
      return State;
    }
  }
  State.Pos = QCursor::pos();
  State.LeftDown = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
  const Qt::KeyboardModifiers Mods = QGuiApplication::queryKeyboardModifiers();
  State.Ctrl = Mods & Qt::ControlModifier;
  State.Shift = Mods & Qt::ShiftModifier;
  State.Alt = Mods & Qt::AltModifier;
  return State;
}

TKeySet TQtPlatform::QueryKeys() {
  TKeySet Down;
  auto* Dpy = static_cast<::Display*>(Display);
  if (!Dpy) return Down;
  char Map[32] = {};
  XQueryKeymap(Dpy, Map);
  for (size_t Key = 0; Key < Keycodes.size(); ++Key)
    for (int Code : Keycodes[Key])
      if (Map[Code >> 3] & (1 << (Code & 7))) Down.set(Key);
  return Down;
}

uint32_t TQtPlatform::GetTickCount() {
  const auto Ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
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
