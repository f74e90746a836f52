#include "platform/QtPlatform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SnapshotAge = std::chrono::milliseconds(1);

::Display* X11Display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return X11 ? X11->display() : nullptr;
}

// Keysyms that stand for each virtual key.
std::vector<KeySym> KeysymsOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_CONTROL: return {XK_Control_L, XK_Control_R};
    case VK_SHIFT: return {XK_Shift_L, XK_Shift_R};
    case VK_MENU: return {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R};
    case VK_UP: return {XK_Up};
    case VK_DOWN: return {XK_Down};
    case VK_M: return {XK_m, XK_M};
    case VK_SUBTRACT: return {XK_KP_Subtract};
    default: return {};
  }
}

// Every keycode bound to one of the keysyms, in any group or level.
std::vector<int> KeycodesOf(::Display* Dpy, const std::vector<KeySym>& Syms) {
  std::vector<int> Codes;
  int Min = 0, Max = 0, PerCode = 0;
  XDisplayKeycodes(Dpy, &Min, &Max);
  std::unique_ptr<KeySym, int (*)(void*)> Map(
      XGetKeyboardMapping(Dpy, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode), XFree);
  if (!Map) return Codes;
  for (int Code = Min; Code <= Max; ++Code)
    for (int I = 0; I < PerCode; ++I)
      for (KeySym Sym : Syms)
        if (Map.get()[(Code - Min) * PerCode + I] == Sym) {
          Codes.push_back(Code);
          I = PerCode;  // next keycode
          break;
        }
  return Codes;
}

}  // namespace

TQtPlatform::TQtPlatform() : Display(X11Display()) {}

void TQtPlatform::RefreshPointer() {
  const auto Now = Clock::now();
  if (Now - Pointer.At < SnapshotAge && Pointer.At != Clock::time_point{}) return;
  Pointer.At = Now;
  if (auto* Dpy = static_cast<::Display*>(Display)) {
    Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0, WinX = 0, WinY = 0;
    unsigned Mask = 0;
    if (XQueryPointer(Dpy, DefaultRootWindow(Dpy), &Root, &Child, &RootX, &RootY, &WinX, &WinY,
                      &Mask)) {
      Pointer.Pos = QPoint(RootX, RootY);
      Pointer.LeftDown = (Mask & Button1Mask) != 0;
      return;
    }
  }
  Pointer.Pos = QCursor::pos();
  Pointer.LeftDown = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void TQtPlatform::RefreshKeymap() {
  const auto Now = Clock::now();
  if (Now - KeymapAt < SnapshotAge && KeymapAt != Clock::time_point{}) return;
  KeymapAt = Now;
  if (auto* Dpy = static_cast<::Display*>(Display))
    XQueryKeymap(Dpy, Keymap);
  else
    std::fill(std::begin(Keymap), std::end(Keymap), 0);
}

QPoint TQtPlatform::GetCursorPos() {
  RefreshPointer();
  return Pointer.Pos;
}

bool TQtPlatform::IsLeftButtonDown() {
  RefreshPointer();
  return Pointer.LeftDown;
}

bool TQtPlatform::IsKeyDown(int VirtualKey) {
  auto* Dpy = static_cast<::Display*>(Display);
  if (!Dpy) return false;
  // The keyboard mapping rarely changes; learn each key's codes once.
  static std::array<std::vector<int>, 256> Codes;
  static std::array<bool, 256> Known{};
  const int Key = VirtualKey & 0xFF;
  if (!Known[Key]) {
    Codes[Key] = KeycodesOf(Dpy, KeysymsOf(Key));
    Known[Key] = true;
  }
  RefreshKeymap();
  for (int Code : Codes[Key])
    if (Keymap[Code >> 3] & (1 << (Code & 7))) return true;
  return false;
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
