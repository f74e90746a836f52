"""Murel's side of the extension's contract, for testing the extension alone:
owns org.murel.Murel (unless --foreign), publishes a menu at /MenuBar
(dbusmenu: 常に表示 with its check mark, 設定, Exit) and an item at
/StatusNotifierItem, calls the extension as told on standard input and
prints what comes back, one JSON object a line:

    in:  {"call": "Place", "sig": "(uiiiib)", "args": [0, 0, 0, 256, 78, true]}
         {"draw": 0, "width": 256, "height": 78, "rgba": [255, 0, 0, 255]}
    out: {"reply": [...]} or {"error": "org.freedesktop.DBus.Error.AccessDenied"}
         {"ready": ":1.42"}, {"signal": "PointerMotion", "args": [0, 152.0, 52.0]},
         {"event": 1}, {"activate": [x, y]}
"""

import json
import os
import sys

from gi.repository import Gio, GLib

SHELL = ("org.murel.Shell", "/org/murel/Shell", "org.murel.Shell1")

MENU_XML = """<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
      <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="in"/><arg type="u" direction="in"/>
    </method>
    <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  </interface>
  <interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  </interface>
</node>"""


def out(**value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


class FakeMurel:
    def __init__(self, foreign):
        self.always_show = True
        self.revision = 1
        address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        self.conn = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        node = Gio.DBusNodeInfo.new_for_xml(MENU_XML)
        self.conn.register_object("/MenuBar", node.interfaces[0], self.on_menu, None, None)
        self.conn.register_object("/StatusNotifierItem", node.interfaces[1], self.on_menu,
                                  None, None)
        self.conn.signal_subscribe(None, SHELL[2], None, SHELL[1], None,
                                   Gio.DBusSignalFlags.NONE, self.on_signal)
        if foreign:
            out(ready=self.conn.get_unique_name())
        else:
            Gio.bus_own_name_on_connection(self.conn, "org.murel.Murel",
                                           Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                           lambda *_: out(ready=self.conn.get_unique_name()),
                                           lambda *_: out(lost=True))

    def layout(self):
        def item(id_, label, **props):
            props = {k.replace("_", "-"): v for k, v in props.items()}
            props["label"] = GLib.Variant("s", label)
            return GLib.Variant("(ia{sv}av)", (id_, props, []))
        check = {"toggle_type": GLib.Variant("s", "checkmark"),
                 "toggle_state": GLib.Variant("i", 1 if self.always_show else 0)}
        children = [item(1, "常に表示", **check), item(2, "設定"),
                    GLib.Variant("(ia{sv}av)", (3, {"type": GLib.Variant("s", "separator")}, [])),
                    item(4, "Exit")]
        return (0, {"children-display": GLib.Variant("s", "submenu")}, children)

    def on_menu(self, conn, sender, path, iface, method, params, invocation):
        if method == "GetLayout":
            invocation.return_value(GLib.Variant("(u(ia{sv}av))", (self.revision, self.layout())))
        elif method == "Event":
            item, kind = params.unpack()[:2]
            if kind == "clicked":
                out(event=item)
                if item == 1:
                    self.always_show = not self.always_show
                    self.revision += 1
                    conn.emit_signal(None, "/MenuBar", "com.canonical.dbusmenu", "LayoutUpdated",
                                     GLib.Variant("(ui)", (self.revision, 0)))
            invocation.return_value(None)
        elif method == "AboutToShow":
            invocation.return_value(GLib.Variant("(b)", (False,)))
        elif method == "Activate":
            out(activate=list(params.unpack()))
            invocation.return_value(None)

    def on_signal(self, conn, sender, path, iface, name, params):
        out(signal=name, args=list(params.unpack()))

    def on_line(self, line):
        request = json.loads(line)
        if "draw" in request:
            width, height = request["width"], request["height"]
            r, g, b, a = request["rgba"]
            pixels = bytes((b * a // 255, g * a // 255, r * a // 255, a)) * (width * height)
            args = GLib.Variant("(uiiiay)", (request["draw"], width, height, width * 4, pixels))
            method = "Draw"
        else:
            method = request["call"]
            args = GLib.Variant(request["sig"], tuple(request["args"])) if request.get("sig") \
                else None
        iface = request.get("iface", SHELL[2])
        self.conn.call(SHELL[0], SHELL[1], iface, method, args, None, Gio.DBusCallFlags.NONE,
                       5000, None, self.on_reply)

    def on_reply(self, conn, result):
        try:
            value = conn.call_finish(result)
        except GLib.Error as e:
            out(error=Gio.DBusError.get_remote_error(e) or e.message)
            return
        out(reply=list(value.unpack()) if value is not None else [])


def main():
    fake = FakeMurel("--foreign" in sys.argv)
    loop = GLib.MainLoop()
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    pending = [b""]

    def readable(channel, condition):
        data = os.read(sys.stdin.fileno(), 1 << 16) if condition & GLib.IOCondition.IN else b""
        if not data:
            loop.quit()
            return False
        *lines, pending[0] = (pending[0] + data).split(b"\n")
        for line in lines:
            fake.on_line(line.decode())
        return True
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      readable)
    loop.run()


if __name__ == "__main__":
    main()
