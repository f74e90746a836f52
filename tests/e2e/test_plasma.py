"""The tray icon in Plasma's panel on X11, on KWin: plasmashell shows the program's
StatusNotifierItem and draws its menu from dbusmenu on a right click; a left
click asks the program for its own menu."""

import re
import shutil
import subprocess
import unittest

from murel_e2e import Desk, DeskTest, plasma_icon_point, wait_until
from test_tray import OK_BUTTON

WATCHER = ["org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher"]


@unittest.skipUnless(shutil.which("plasmashell"), "plasmashell is not installed")
class PlasmaX11Test(DeskTest):
    def start(self):
        # Plasma's desktop: plasmashell on KWin.
        desk = Desk(display=("--kwin-x11",), tray="plasma")
        self.addCleanup(desk.close)
        proc = desk.launch(wait=False)
        wait_until(lambda: re.search(r'"org\.kde\.StatusNotifierItem-%d-' % proc.pid,
                                     desk.run("dbus-send", "--session", "--print-reply",
                                              "--dest=" + WATCHER[0], WATCHER[1],
                                              "org.freedesktop.DBus.Properties.Get",
                                              "string:" + WATCHER[0],
                                              "string:RegisteredStatusNotifierItems",
                                              check=False)),
                   15, "the item registered with the watcher")
        return desk, proc

    def icon_point(self, desk):
        return plasma_icon_point(desk.screenshot())

    def new_tops(self, desk, before):
        return [w for w in desk.tree() if w.parent is None and w.id not in before and
                w.width > 40 and w.height > 40 and desk.is_mapped(w)]

    def drawn_menu(self, desk, before, what):
        """The menu Plasma opened, once its picture holds still and shows
        more than a plain colour: drawn with the items that came over the
        bus, and no longer fading in."""
        last = None

        def drawn():
            nonlocal last
            menus = self.new_tops(desk, before)
            if not menus:
                return None
            m = menus[0]
            image = desk.screenshot()
            picture = [image.pixel(x, y) for y in range(m.y, m.y + m.height, 3)
                       for x in range(m.x, m.x + m.width, 3)]
            held, last = picture == last and len(set(picture)) > 2, picture
            return m if held else None
        return wait_until(drawn, 10, what, interval=0.1)

    def tops(self, desk):
        return {w.id for w in desk.tree() if w.parent is None and desk.is_mapped(w)}

    def test_the_corner_opens_the_panel_both_buttons_open_the_menu_its_items_work(self):
        desk, proc = self.start()
        icon = wait_until(lambda: self.icon_point(desk), 30, "the icon in Plasma's tray")

        # The corner, above Plasma's desktop.
        desk.mousemove(30, 30)
        desk.mousemove_relative(-60, -60)
        self.assertPanelAt(desk, (0, 0, 256, 78))
        desk.mousemove(600, 400)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel closed")

        # Right: Plasma draws the menu itself, from dbusmenu.
        before = self.tops(desk)
        desk.mousemove(*icon)
        desk.click(3)
        self.drawn_menu(desk, before, "Plasma's menu on a right click")
        # Its accelerator: 設定(&S) opens the settings dialog.
        desk.run("xdotool", "key", "s")
        dialog = desk.resting_top_level("設定", timeout=10)
        self.assertIsNotNone(dialog)
        desk.mousemove(dialog.x + OK_BUTTON[0], dialog.y + OK_BUTTON[1])
        desk.click(1)
        wait_until(lambda: not ((d := desk.top_level("設定")) and d.mapped), 5,
                   "the dialog to close")

        # Left: the program's own menu, at the icon.
        desk.mousemove(*icon)
        desk.click(1)
        menu = wait_until(lambda: (m := desk.popup_menu()) and m.mapped and m, 5,
                          "the program's menu on a left click")
        self.assertLess(abs(menu.x - icon[0]) + abs(menu.y + menu.height - icon[1]), 400)
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")

        # Exit, the last item of Plasma's menu, ends the program.
        before = self.tops(desk)
        desk.mousemove(*icon)
        desk.click(3)
        self.drawn_menu(desk, before, "Plasma's menu again")
        desk.run("xdotool", "key", "Up", "Return")
        try:
            self.assertEqual(proc.wait(10), 0)
        except subprocess.TimeoutExpired:
            self.fail("Exit in Plasma's menu did not end the program")
        self.assertIn("AlwaysShow", desk.read_ini())
