"""A StatusNotifierItem host for tests, as a panel speaks to an item: it
becomes the session's watcher, waits for an item to register, reads the
item's menu over dbusmenu and, with --exit, clicks the item labelled "Exit".
Exits 0 once the click was sent, 1 when no item came within 15 s."""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Watcher(dbus.service.Object):
    def __init__(self, bus, on_item):
        self.bus_name = dbus.service.BusName(WATCHER, bus)
        super().__init__(self.bus_name, "/StatusNotifierWatcher")
        self.items = []
        self.on_item = on_item

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path on the sender.
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        self.items.append(name + path)
        self.StatusNotifierItemRegistered(name + path)
        GLib.idle_add(self.on_item, name, path)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": True, "ProtocolVersion": dbus.Int32(0)}


def labels(layout):
    """(id, label) of every entry of a GetLayout answer, depth first."""
    ident, props, children = layout
    found = [(int(ident), str(props.get("label", "")))]
    for child in children:
        found += labels(child)
    return found


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    result = {"status": 1}

    def on_item(name, path):
        item = bus.get_object(name, path)
        menu_path = item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
        menu = bus.get_object(name, menu_path)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        entries = labels(layout)
        print("menu:", entries)
        if "--exit" in sys.argv:
            exit_id = next(i for i, label in entries if label.replace("_", "") == "Exit")
            menu.Event(exit_id, "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
                       dbus_interface=MENU)
        result["status"] = 0
        loop.quit()
        return False

    Watcher(bus, on_item)
    dbus.service.BusName("org.kde.StatusNotifierHost-%d" % __import__("os").getpid(), bus)
    GLib.timeout_add_seconds(15, loop.quit)
    loop.run()
    sys.exit(result["status"])


if __name__ == "__main__":
    main()
