"""The tray icon on panels that speak StatusNotifierItem over a private
session bus: xfce4-panel and lxqt-panel draw the program's menu themselves
from its dbusmenu; a panel that starts after the program gets the icon."""

import os
import re
import signal
import subprocess
import time

from murel_e2e import SESSION, DeskTest, wait_until

WATCHER = ["org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher"]
PANEL_CLASSES = ('"xfce4-panel" "Xfce4-panel"', '"lxqt-panel" "lxqt-panel"')


class NotifierTest(DeskTest):
    def dbus_get(self, desk, service, path, interface, name):
        return desk.run("dbus-send", "--session", "--print-reply", "--dest=" + service, path,
                        "org.freedesktop.DBus.Properties.Get", "string:" + interface,
                        "string:" + name, check=False)

    def item_service(self, desk, proc):
        """The program's item as the watcher lists it, or None."""
        out = self.dbus_get(desk, *WATCHER, "org.kde.StatusNotifierWatcher",
                            "RegisteredStatusNotifierItems")
        found = re.search(r'"(org\.kde\.StatusNotifierItem-%d-\d+)' % proc.pid, out)
        return found.group(1) if found else None

    def start(self, tray):
        desk = self.desk(dbus=True, tray=tray, launch=False)
        proc = desk.launch(wait=False)
        service = wait_until(lambda: self.item_service(desk, proc), 15,
                             "the item registered with the watcher")
        return desk, proc, service

    def icon_point(self, desk):
        """The first place of the notification area: the panel's left end."""
        panel = next(w for w in desk.tree() if w.klass in PANEL_CLASSES and w.width >= 1000)
        return 13, panel.y + panel.height // 2

    def mapped_tops(self, desk):
        return {w.id: w for w in desk.tree()
                if w.parent is None and w.width > 40 and w.height > 40 and desk.is_mapped(w)}

    def icon_drawn(self, desk):
        """Whether the host has drawn an icon at icon_point: a registered
        item may not be on screen yet, and a click beside it opens the
        panel's own menu."""
        x, y = self.icon_point(desk)
        image = desk.screenshot()
        return len({image.pixel(x + dx, y + dy) for dx in range(-8, 8) for dy in range(-8, 8)}) > 3

    def right_click_menu(self, desk):
        """Right-clicks the icon; the menu window the host opens."""
        wait_until(lambda: self.icon_drawn(desk), 10, "the icon drawn in the panel")
        before = self.mapped_tops(desk)
        desk.mousemove(*self.icon_point(desk))
        desk.click(3)
        menu = wait_until(lambda: next((w for i, w in self.mapped_tops(desk).items()
                                        if i not in before), None), 5,
                          "a menu after a right click on the icon")
        # A host may map its menu before the items have come over the bus
        # and grow it when they do: its place once it has held still.
        last = None

        def held_still():
            nonlocal last
            now = self.mapped_tops(desk).get(menu.id)
            place = now and (now.x, now.y, now.width, now.height)
            held, last = place is not None and place == last, place
            return now if held else None
        return wait_until(held_still, 5, "the menu to hold still", interval=0.3)

    def exit_through_the_menu(self, desk, proc):
        menu = self.right_click_menu(desk)
        # Exit is the last item. The X server hands the host the warp and
        # then the click, in that order; the click carries its place.
        desk.mousemove(menu.x + 40, menu.y + menu.height - 12)
        desk.click(1)
        try:
            self.assertEqual(proc.wait(10), 0)
        except subprocess.TimeoutExpired:
            self.fail("Exit in the panel's menu did not end the program; clicked at %d,%d in the "
                      "menu at %d,%d %dx%d; windows now: %s"
                      % (menu.x + 40, menu.y + menu.height - 12, menu.x, menu.y, menu.width,
                         menu.height, sorted((w.name, w.width, w.height)
                                             for w in self.mapped_tops(desk).values())))
        self.assertIn("AlwaysShow", desk.read_ini())

    def test_xfce_panel_shows_the_menu_on_a_right_click_and_exit_ends(self):
        desk, proc, service = self.start("xfce")
        # What any host reads: the title, the menu's path, its items.
        item = ["org.kde.StatusNotifierItem", "/StatusNotifierItem"]
        self.assertIn('"Murel"', self.dbus_get(desk, service, item[1], item[0], "Title"))
        self.assertIn("/MenuBar", self.dbus_get(desk, service, item[1], item[0], "Menu"))
        layout = desk.run("dbus-send", "--session", "--print-reply", "--dest=" + service,
                          "/MenuBar", "com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1",
                          "array:string:")
        labels = re.findall(r'string "label"\s+variant\s+string "([^"]*)"', layout)
        self.assertEqual(labels, ["常に表示(_V)", "設定(_S)", "Exit"])
        # A check mark: hosts draw a lone radio item as one of a set of choices.
        self.assertIn('string "checkmark"', layout)
        self.assertNotIn('string "radio"', layout)
        self.assertIn('string "separator"', layout)
        self.exit_through_the_menu(desk, proc)

    def test_lxqt_panel_shows_the_menu_on_a_right_click_and_exit_ends(self):
        desk, proc, _ = self.start("lxqt")
        # The middle button does nothing; the left one opens the program's own menu.
        before = self.mapped_tops(desk)
        desk.mousemove(*self.icon_point(desk))
        desk.click(2)
        desk.click(1)
        menu = wait_until(lambda: (m := desk.popup_menu()) and m.mapped and m, 5,
                          "the menu on a left click")
        # The host passes the clicks on in order: what the middle one opened
        # would be mapped by now.
        self.assertEqual(set(self.mapped_tops(desk)) - set(before), {menu.id},
                         "a window opened on a middle click")
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")
        self.exit_through_the_menu(desk, proc)

    def watcher_pid(self, desk):
        out = desk.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                       "string:" + WATCHER[0])
        return int(out.split()[-1])

    def test_a_panel_that_stops_answering_leaves_the_program_working(self):
        desk = self.desk(dbus=True, tray="xfce", launch=False)
        # The panel's tray (the watcher, the host), wherever the panel runs it.
        panel = self.watcher_pid(desk)
        with open("/proc/%d/cmdline" % panel) as f:
            self.assertIn("xfce4", f.read())
        os.kill(panel, signal.SIGSTOP)
        try:
            # Started while the panel hangs: the corner opens the panel long
            # before the panel answers again.
            stopped = time.monotonic()
            proc = desk.launch(wait=False)
            desk.wait_asleep(0, None, "started while the tray host hangs", timeout=8)
            desk.mousemove(40, 40)
            desk.mousemove(0, 0)
            wait_until(desk.panel_shown, 8, "the panel to open while the tray host hangs")
            self.assertLess(time.monotonic() - stopped, 10)
            self.assertIsNone(proc.poll())
            time.sleep(max(0, 10 - (time.monotonic() - stopped)))
        finally:
            os.kill(panel, signal.SIGCONT)
        # Once it answers, it gets the icon and its menu.
        wait_until(lambda: self.item_service(desk, proc), 15,
                   "the item registered once the panel answers again")
        self.exit_through_the_menu(desk, proc)

    def test_the_wheel_over_the_icon_steps_the_volume(self):
        # lxqt-panel hands the wheel on as Qt's angle: 120 a notch, up positive.
        desk, proc, _ = self.start("lxqt")
        wait_until(lambda: self.icon_drawn(desk), 10, "the icon drawn in the panel")
        desk.mousemove(*self.icon_point(desk))
        self.check_wheel_over_icon(desk, desk.wheel)
        self.assertIsNone(desk.panel_shown())

    def test_the_wheel_as_xfce4_panel_scrolls_steps_the_volume(self):
        # xfce4-panel hands on only a smooth-scrolling wheel, one a notch with
        # GTK's sign (down positive); the test display's pointer has discrete
        # wheel buttons only, so its calls are made here as the panel makes them.
        desk, proc, service = self.start("xfce")

        def turn(notches):
            for _ in range(abs(notches)):
                desk.run("dbus-send", "--session", "--print-reply", "--dest=" + service,
                         "/StatusNotifierItem", "org.kde.StatusNotifierItem.Scroll",
                         "int32:%d" % (-1 if notches > 0 else 1), "string:vertical")
        self.check_wheel_over_icon(desk, turn)
        # A horizontal wheel does nothing: a notch down after it, handled in
        # turn, steps from 140 to 130 (from 150 to 140 had it stepped up).
        desk.run("dbus-send", "--session", "--print-reply", "--dest=" + service,
                 "/StatusNotifierItem", "org.kde.StatusNotifierItem.Scroll", "int32:-1",
                 "string:horizontal")
        turn(-1)
        self.wait_volume(desk, 130, "a notch down after a horizontal turn")

    def test_a_panel_that_starts_later_gets_the_icon(self):
        desk = self.desk(dbus=True, tray="none", launch=False)
        proc = desk.launch(wait=False)
        desk.wait_asleep(0, None, "started without a panel", proc=proc)
        self.assertIsNone(proc.poll())
        subprocess.run([SESSION, "start-tray", desk.session, "xfce"], check=True,
                       stdout=subprocess.DEVNULL)
        wait_until(lambda: self.item_service(desk, proc), 10,
                   "the item registered with the watcher that came later")
        self.exit_through_the_menu(desk, proc)
