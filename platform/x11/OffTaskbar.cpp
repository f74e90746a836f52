// The skip-taskbar state, set on the window before it is mapped: Qt merges
// its own states into the ones it finds then, and a window manager reads
// them when it takes the window in. Set over Qt's own connection, so that
// it is in place before Qt's requests that map the window.
#include "platform/x11/X11Platform.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_atom_t Intern(xcb_connection_t* C, const char* Name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
      xcb_intern_atom_reply(
          C, xcb_intern_atom(C, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr),
      &std::free);
  return Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void TX11Platform::KeepOffTaskbar(QWindow* Window) {
  auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!X11 || !Window) return;
  xcb_connection_t* C = X11->connection();
  // Once per run: the names stand for the same atoms for the server's life.
  static const xcb_atom_t State = Intern(C, "_NET_WM_STATE");
  static const xcb_atom_t SkipTaskbar = Intern(C, "_NET_WM_STATE_SKIP_TASKBAR");
  if (State == XCB_ATOM_NONE || SkipTaskbar == XCB_ATOM_NONE) return;
  // A withdrawn window's states are the window manager's no longer: ours
  // replace them, and Qt adds its own before it maps the window.
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(Window->winId()), State,
                      XCB_ATOM_ATOM, 32, 1, &SkipTaskbar);
}
