"""The settings dialog's title bar on Wayland without EGL: drawn by Qt on
shared memory where the compositor draws none (Weston, as mutter), and left
to the compositor where it offers its own (sway's xdg-decoration). The
dialog is opened from Murel's tray menu over dbusmenu, as a tray host
would, on Murel's own connection (Weston has no tray)."""

import json
import re

from gi.repository import Gio, GLib

from murel_e2e import wait_until
from wayland_desk import WaylandTest

# The settings dialog's client area (dialog/SettingComponents.cpp).
DIALOG = (278, 492)
BUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
MENU = ("/MenuBar", "com.canonical.dbusmenu")


def open_settings(desk, proc):
    bus = Gio.DBusConnection.new_for_address_sync(
        desk.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        def call(name, path, iface, method, signature=None, args=None):
            value = bus.call_sync(name, path, iface, method,
                                  GLib.Variant(signature, args) if signature else None, None,
                                  Gio.DBusCallFlags.NONE, 5000, None)
            return value.unpack() if value is not None else ()

        def murel():
            for name in call(*BUS, "ListNames")[0]:
                if name.startswith(":"):
                    try:
                        if call(*BUS, "GetConnectionUnixProcessID", "(s)", (name,))[0] == proc.pid:
                            return name
                    except GLib.Error:
                        pass
            return None
        name = wait_until(murel, 10, "murel on the session bus")
        _, layout = wait_until(lambda: call(name, *MENU, "GetLayout", "(iias)", (0, -1, [])), 10,
                               "murel's menu")
        item = [child[0] for child in layout[2] if child[1].get("label", "").startswith("設定")]
        call(name, *MENU, "Event", "(isvu)", (item[0], "clicked", GLib.Variant("i", 0), 0))
    finally:
        bus.close_sync(None)


class DecorationsTest(WaylandTest):
    def test_on_weston_qt_draws_the_dialogs_title_bar(self):
        desk = self.wayland_desk(compositor="weston", dbus=True, launch=False)
        proc = desk.launch(wait=False)
        open_settings(desk, proc)

        def dialog():
            # Weston's scene graph: the view of Murel's window, and the part
            # of it that is opaque, the client area without the frame.
            graph = desk.run("weston-debug", "scene-graph")
            found = re.search(r"PID %d[^\n]*'設定'[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> "
                              r"\((-?\d+), (-?\d+)\)\n\s*\[opaque: \((-?\d+), (-?\d+)\) -> "
                              r"\((-?\d+), (-?\d+)\)\]" % proc.pid, graph)
            return found and [int(v) for v in found.groups()]
        x0, y0, x1, y1, ox0, oy0, ox1, oy1 = wait_until(dialog, 10, "the dialog on Weston")
        self.assertEqual((ox1 - ox0, oy1 - oy0), DIALOG, "the client area")
        self.assertGreaterEqual((y1 - y0) - DIALOG[1], 20, "no title bar")
        self.assertGreaterEqual(oy0 - y0, 20, "the title bar is not above the client area")
        self.assertIsNone(proc.poll(), "murel ended")

    def test_on_sway_the_compositor_draws_it(self):
        desk = self.wayland_desk(dbus=True, launch=False)
        proc = desk.launch()
        open_settings(desk, proc)

        def dialog():
            def walk(node):
                if node.get("name") == "設定":
                    return node
                for child in node.get("nodes", []) + node.get("floating_nodes", []):
                    found = walk(child)
                    if found:
                        return found
                return None
            return walk(json.loads(desk.swaymsg("-t", "get_tree")))
        # sway lists the window before it has agreed its decoration with the
        # client: the title bar is awaited, not read at once.
        nodes = []

        def decorated():
            nodes.append(dialog())
            return nodes[-1] and nodes[-1]["deco_rect"]["height"] > 0 and nodes[-1]
        try:
            node = wait_until(decorated, 10, "the dialog on sway with a title bar")
        except AssertionError:
            self.fail("sway drew no title bar: %r" % (nodes[-1],))
        # The client's own surface is the client area alone: no frame of Qt's.
        self.assertEqual((node["geometry"]["width"], node["geometry"]["height"]), DIALOG)
        self.assertIsNone(proc.poll(), "murel ended")
