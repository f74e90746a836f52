"""The program's own tray menu on sway's bars opens beside the pointer,
never under it, wholly on the output, with the bar at each edge (swaybar:
top and bottom; waybar: all four), so that a double click on the icon
chooses nothing; a middle click over the icon mutes and unmutes; and the
item's Scroll, whatever its delta, leaves the program answering at once."""

import re
import time

import dbus

from murel_e2e import beside, tray_edge, wait_until
from wayland_desk import WaylandTest, differs

BAR = 30
MENU_LINE = re.compile(r"menu at (-?\d+),(-?\d+) (\d+)x(\d+)")
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
INT_MAX, INT_MIN = 2 ** 31 - 1, -2 ** 31


def bar_strip(edge, size):
    """The points of the bar's middle band, every other pixel."""
    width, height = size
    if edge in ("top", "bottom"):
        y0 = 4 if edge == "top" else height - BAR + 4
        return [(x, y) for x in range(0, width, 2) for y in range(y0, y0 + BAR - 8, 2)]
    x0 = 4 if edge == "left" else width - BAR + 4
    return [(x, y) for y in range(0, height, 2) for x in range(x0, x0 + BAR - 8, 2)]


# How far from the pointer the menu's nearest edge may be.
SLACK = BAR + 18


class BarMenuPlaceTest(WaylandTest):
    def bar_desk(self, tray, edge, ini=None):
        with tray_edge(edge):
            desk = self.wayland_desk(ini, launch=False, dbus=True, tray=tray)
        desk.proc = desk.launch()
        desk.edge = edge
        return desk

    def icon_point(self, desk):
        """The middle of what the program's icon changed in the bar."""
        strip = bar_strip(desk.edge, desk.layout)

        def drawn():
            image = desk.screenshot()
            changed = [p for p in strip if image.pixel(*p) != desk.blank.pixel(*p)]
            if not changed:
                return None
            xs, ys = [x for x, _ in changed], [y for _, y in changed]
            return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
        return wait_until(drawn, 10, "the icon drawn in the bar")

    def menus(self, desk):
        return [tuple(int(v) for v in m) for m in MENU_LINE.findall(desk.log())]

    def open_menu(self, desk, icon, button):
        count = len(self.menus(desk))
        desk.mousemove(*icon)
        desk.click(button)
        return wait_until(lambda: len(self.menus(desk)) > count and self.menus(desk)[-1], 5,
                          "the menu after button %d" % button)

    def close_menu(self, desk, box):
        # A press on the rest of the output closes it; the next click must
        # not come while its surface is still there.
        desk.mousemove(desk.layout[0] // 2, desk.layout[1] // 2)
        desk.click(1)
        wait_until(lambda: not differs(desk.screenshot(), desk.blank, box), 5, "the menu closed")

    def assertOnOutputBeside(self, desk, box, point):
        x, y, w, h = box
        self.assertTrue(0 <= x and x + w <= desk.layout[0] and 0 <= y and y + h <= desk.layout[1],
                        "menu %r off the output %r" % (box, desk.layout))
        self.assertTrue(beside(box, point, SLACK), "menu %r, pointer %s" % (box, point))

    def assertNothingChosen(self, desk, before):
        time.sleep(0.8)
        self.assertIsNone(desk.proc.poll(), "murel ended:\n%s" % desk.log())
        self.assertNotIn("panel surface at", desk.log()[len(before):], "常に表示 was chosen")
        self.assertNotIn("設定", desk.swaymsg("-t", "get_tree"), "設定 was chosen")

    def check_bar(self, tray, edge, buttons):
        desk = self.bar_desk(tray, edge)
        self.addCleanup(desk.close)
        icon = self.icon_point(desk)
        for button in buttons:
            box = self.open_menu(desk, icon, button)
            self.assertOnOutputBeside(desk, box, icon)
            self.close_menu(desk, box)
        for button in (1, 3):
            before = desk.log()
            desk.mousemove(*icon)
            desk.click(button)
            time.sleep(0.25)
            desk.click(button)
            self.assertNothingChosen(desk, before)
            menus = self.menus(desk)
            if menus:
                self.close_menu(desk, menus[-1])
        return desk, icon

    def test_swaybar_at_the_top_and_the_bottom(self):
        for edge in ("top", "bottom"):
            with self.subTest(edge=edge):
                self.check_bar("swaybar", edge, (1, 3))

    # waybar draws the menu itself on a right click; its left click gives a
    # place within its icon, which the program's menu does not take.
    def test_waybar_at_every_edge(self):
        for edge in ("top", "bottom", "left", "right"):
            with self.subTest(edge=edge):
                self.check_bar("waybar", edge, (1,))


class BarIconTest(WaylandTest):
    def desk_with_icon(self, tray, ini=None):
        desk = BarMenuPlaceTest.bar_desk(self, tray, "top", ini)
        return desk, BarMenuPlaceTest.icon_point(self, desk)

    def item(self, desk):
        """The program's item on the session's bus, as its watcher lists it."""
        bus = dbus.bus.BusConnection(desk.env["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(bus.close)
        watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
        items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                            dbus_interface=dbus.PROPERTIES_IFACE)
        service = next(str(i) for i in items if "-%d-" % desk.proc.pid in str(i))
        return bus.get_object(service.split("/")[0], "/StatusNotifierItem")

    def check_middle_click(self, tray):
        desk, icon = self.desk_with_icon(tray)
        desk.set_mute(False)
        desk.mousemove(*icon)
        desk.click(2)
        wait_until(desk.muted, 5, "muted by a middle click on %s" % tray)
        # Apart as a person's clicks are: GTK's bars take two quick ones
        # for a double click.
        time.sleep(0.6)
        desk.click(2)
        wait_until(lambda: not desk.muted(), 5, "unmuted by the next")
        self.assertEqual(MENU_LINE.findall(desk.log()), [])

    def test_a_middle_click_on_swaybar_mutes_and_unmutes(self):
        self.check_middle_click("swaybar")

    def test_a_middle_click_on_waybar_mutes_and_unmutes(self):
        self.check_middle_click("waybar")

    def test_scroll_at_its_extremes_ends_at_100_and_0_and_the_next_call_is_answered_at_once(self):
        desk, _ = self.desk_with_icon("swaybar", "[Setting]\nTrayTipVolume=1\n")
        item = self.item(desk)
        desk.set_volume(50)
        # The wheel steps from the volume the program knows: it must have
        # heard of the 50 % first.
        wait_until(lambda: str(item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)[2])
                   == "Murel 50%", 5, "the program at 50 %")
        slowest = 0.0
        for delta, percent in ((INT_MAX, 100), (INT_MIN, 0), (60, 0), (INT_MAX, 100)):
            item.Scroll(dbus.Int32(delta), "vertical", dbus_interface=ITEM)
            start = time.monotonic()
            item.Get(ITEM, "Title", dbus_interface=dbus.PROPERTIES_IFACE)
            slowest = max(slowest, time.monotonic() - start)
            self.wait_volume(desk, percent, "Scroll(%d)" % delta)
        # A caller in a loop: every next call is answered within a frame.
        for i in range(40):
            item.Scroll(dbus.Int32(INT_MIN if i % 2 else INT_MAX), "vertical",
                        dbus_interface=ITEM)
            start = time.monotonic()
            item.Get(ITEM, "Title", dbus_interface=dbus.PROPERTIES_IFACE)
            slowest = max(slowest, time.monotonic() - start)
        self.assertLess(slowest, 0.05)
        self.assertIsNone(desk.proc.poll())

    def test_with_both_options_the_icon_and_tip_follow_changes_from_outside(self):
        desk, _ = self.desk_with_icon("swaybar", "[Setting]\nTrayIconLevel=1\nTrayTipVolume=1\n")
        item = self.item(desk)

        def shown():
            tip = item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
            pixmaps = item.Get(ITEM, "IconPixmap", dbus_interface=dbus.PROPERTIES_IFACE)
            return str(tip[2]), bytes(pixmaps[0][2])
        # Three levels and mute, each its own picture.
        pictures = []
        for percent, muted in ((20, False), (50, False), (90, False), (90, True)):
            desk.set_volume(percent)
            desk.set_mute(muted)
            tip = "Murel %d%%" % percent
            now = wait_until(lambda: (s := shown())[0] == tip and s[1] not in pictures and s, 5,
                             "the tip %r and a picture of its own" % tip)
            pictures.append(now[1])
