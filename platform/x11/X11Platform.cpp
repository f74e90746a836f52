/*
 * Answers pointer and key queries from the X server and makes the input watches and the corner
 * guard, all over the connection Own. Qt's Xlib display serves to tell whether Qt runs on X11 and
 * to look up keycodes. The lookup is done at construction and repeated by QueryKeys after a
 * mapping change, so that an ordinary key query is one request and a few bit tests.
 */
#include "platform/x11/X11Platform.h"

#include "platform/QtPlatformPlugins.h"
#include "platform/ScreenScale.h"
#include "platform/x11/CornerGuard.h"
#include "platform/x11/RawInputWatch.h"
#include "platform/x11/WarpWatch.h"
#include "platform/x11/X11Connection.h"
#include "support/Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

::Display* X11Display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return X11 ? X11->display() : nullptr;
}

// M needs both keysyms, since a layout lists the small and the capital letter at different levels.
// A key not named here gives an empty list, which KeycodesOf answers without asking the server.
std::vector<KeySym> KeysymsOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_UP:
      return {XK_Up};
    case VK_DOWN:
      return {XK_Down};
    case VK_M:
      return {XK_m, XK_M};
    case VK_SUBTRACT:
      return {XK_KP_Subtract};
    default:
      return {};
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
  // The map holds PerCode keysyms for each keycode, row after row from Min. With Min 8 and PerCode
  // 7, level 1 of keycode 10 is entry (10 - 8) * 7 + 1 = 15.
  for (int Code = Min; Code <= Max; ++Code) {
    bool Bound = false;
    for (int I = 0; I < PerCode && !Bound; ++I)
      for (KeySym Sym : Syms) Bound = Bound || Map.get()[(Code - Min) * PerCode + I] == Sym;
    if (Bound) Codes.push_back(Code);
  }
  return Codes;
}

}  // namespace

std::unique_ptr<TX11Connection> TX11Platform::Connect() {
  if (!X11Display()) return nullptr;
  return TX11Connection::Open();
}

std::unique_ptr<TX11Platform> TX11Platform::Create() {
  // This only warns: the X11 backend is still made below.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
    // Without Qt's Wayland plugin no setting of the platform can help.
    const QString Remedy =
        WaylandPlatformPluginFound()
            ? QStringLiteral(
                  "Run Murel as a Wayland program instead: without QT_QPA_PLATFORM=xcb "
                  "(or with QT_QPA_PLATFORM=wayland murel).")
            : QStringLiteral(
                  "Qt's Wayland platform plugin, which would run Murel as a Wayland "
                  "program, is not installed (%1).")
                  .arg(WaylandPlatformPluginPackage());
    qCWarning(lcInput).noquote()
        << "Murel runs on X11 through XWayland in a Wayland session, where an X11 program sees the "
           "pointer only over its own windows: the screen corner, the panel and hidden mode cannot "
           "work here. " +
               Remedy;
  }
  std::unique_ptr<TX11Connection> Own = Connect();
  return Own ? std::unique_ptr<TX11Platform>(new TX11Platform(std::move(Own))) : nullptr;
}

TX11Platform::TX11Platform(std::unique_ptr<TX11Connection> Connection)
    : Own(std::move(Connection)) {
  ResolveKeycodes();
}

void TX11Platform::ResolveKeycodes() {
  // Each list is replaced whole, so no keycode of the former mapping lingers.
  if (::Display* Dpy = X11Display())
    for (int Key : {VK_UP, VK_DOWN, VK_M, VK_SUBTRACT})
      Keycodes[Key] = KeycodesOf(Dpy, KeysymsOf(Key));
}

// The guard first: it needs the connection to the end.
TX11Platform::~TX11Platform() { Guard.reset(); }

void TX11Platform::HoldCorner(std::optional<QPoint> HotSpot) {
  // The guard is made at the first hot spot and then kept: a later empty one is passed on to it,
  // while an empty one before that does nothing.
  if (!Guard && HotSpot) Guard = std::make_unique<TCornerGuard>(*Own);
  if (Guard) Guard->SetHotSpot(HotSpot);
}

std::unique_ptr<QObject> TX11Platform::WatchRawInput(std::function<void()> OnInput) {
  return TRawInputWatch::Create(*Own, std::move(OnInput));
}

std::unique_ptr<QObject> TX11Platform::WatchWarps(std::function<void()> OnWarp) {
  // OnWarp is copied here, not moved, because the screen signals below call it too.
  std::unique_ptr<QObject> Watch = TWarpWatch::Create(*Own, OnWarp);
  if (!Watch) return nullptr;
  // A screen that shrinks or goes away moves the pointer onto what is left.
  QObject* const Context = Watch.get();
  // With the watch as their context, these connections end when the caller destroys it.
  const auto WatchScreen = [Context, OnWarp](QScreen* Screen) {
    if (Screen) QObject::connect(Screen, &QScreen::geometryChanged, Context, OnWarp);
  };
  for (QScreen* Screen : QGuiApplication::screens()) WatchScreen(Screen);
  // The loop above covers the screens present now; this one covers those plugged in later.
  QObject::connect(qApp, &QGuiApplication::screenAdded, Context, WatchScreen);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, Context, OnWarp);
  return Watch;
}

TPointerState TX11Platform::QueryPointer() {
  const auto Reply = Own->Ask(xcb_query_pointer_reply, xcb_query_pointer(Own->Get(), Own->Root()));
  // A connection the server has closed: Qt's answer is the last one left.
  if (!Reply) return TQtPlatform::QueryPointer();
  TPointerState State;
  // The server counts in device pixels over the whole root window, while the callers of
  // QueryPointer get logical coordinates.
  State.Pos = DeviceToLogical(QPoint(Reply->root_x, Reply->root_y), CurrentScreenScales());
  // One mask carries the buttons and the modifiers, so they all belong to the same moment as the
  // position.
  State.LeftDown = (Reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
  State.Ctrl = (Reply->mask & XCB_KEY_BUT_MASK_CONTROL) != 0;
  State.Shift = (Reply->mask & XCB_KEY_BUT_MASK_SHIFT) != 0;
  State.Alt = (Reply->mask & XCB_KEY_BUT_MASK_MOD_1) != 0;
  return State;
}

TKeySet TX11Platform::QueryKeys() {
  TKeySet Down;
  const auto Reply = Own->Ask(xcb_query_keymap_reply, xcb_query_keymap(Own->Get()));
  // Without a reply every key reads as released.
  if (!Reply) return Down;
  // Asked only after the reply: Ask has by then taken in the events that came with it, so a
  // mapping change among them is applied before the bits are tested.
  if (Own->KeyboardMappingChanged()) ResolveKeycodes();
  // The reply holds one bit for each keycode: 111 is byte 13 (111 >> 3), bit 7 (111 & 7). A key
  // counts as down when one of its keycodes is.
  for (size_t Key = 0; Key < Keycodes.size(); ++Key)
    for (int Code : Keycodes[Key])
      if (Reply->keys[Code >> 3] & (1 << (Code & 7))) Down.set(Key);
  return Down;
}
