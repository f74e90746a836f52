"""Plasma's tray on KWin's Wayland session: plasmashell shows the program's
item and draws its menu from dbusmenu on a right click; a left click asks
the program for its own menu, which it shows on a layer surface."""

import os
import re
import shutil
import subprocess
import unittest

from murel_e2e import Image, plasma_icon_point, wait_until
from wayland_desk import WaylandDesk, WaylandTest

KWIN_SCREENSHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kwin_screenshot.py")
MENU_LINE = re.compile(r"menu at (-?\d+),(-?\d+) (\d+)x(\d+)")
# The rows at the bottom of the screen that Plasma's panel takes, floating or not.
PANEL_ROOM = 48


class PlasmaDesk(WaylandDesk):
    def __init__(self):
        super().__init__(compositor="kwin", tray="plasma")

    def screenshot(self):
        # KWin shows its screen in an X server of its own where it cannot
        # take screenshots itself (session.sh): that server's pixels.
        host = os.path.join(self.session, "kwin-host-display")
        if os.path.exists(host):
            with open(host, encoding="utf-8") as f:
                env = dict(self.env, DISPLAY=f.read().strip())
            command = ["import", "-window", "root", "-depth", "8", "ppm:-"]
        else:
            env, command = self.env, ["/usr/bin/python3", KWIN_SCREENSHOT]
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=True)
        return Image(done.stdout)


def changed_box(image, before, area):
    """The box (x, y, width, height) of what changed within area, or None."""
    x0, y0, width, height = area
    points = [(x, y) for y in range(y0, y0 + height, 2) for x in range(x0, x0 + width, 2)
              if image.pixel(x, y) != before.pixel(x, y)]
    if len(points) < 50:
        return None
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)


@unittest.skipUnless(shutil.which("plasmashell"), "plasmashell is not installed")
class PlasmaWaylandTest(WaylandTest):
    def plasma_menu(self, desk, icon, left=None):
        """Right-clicks the icon; the box of the menu Plasma draws above it
        (right of left, where given)."""
        desk.mousemove(*icon)
        x0 = max(icon[0] - 200, left or 0)
        above = (x0, icon[1] - 200, icon[0] + 200 - x0, 180)
        # What is above the icon once nothing moves there any more (a menu
        # closed just now may still be on screen).
        shots = [desk.screenshot()]

        def settled():
            shots.append(desk.screenshot())
            return changed_box(shots[-1], shots[-2], above) is None
        wait_until(settled, 5, "the screen above the icon to settle")
        before = shots[-1]
        desk.click(3)
        # Once drawn whole (a loaded Plasma shows it in steps): the same box
        # twice.
        boxes = [None]

        def drawn():
            boxes.append(changed_box(desk.screenshot(), before, above))
            return boxes[-1] is not None and boxes[-1] == boxes[-2] and boxes[-1]
        return wait_until(drawn, 10, "Plasma's menu on a right click")

    def test_the_corner_opens_the_panel_both_buttons_open_a_menu_whose_items_work(self):
        desk = PlasmaDesk()
        self.addCleanup(desk.close)
        desk.proc = desk.launch()
        icon = wait_until(lambda: plasma_icon_point(desk.screenshot()), 30,
                          "the icon in Plasma's tray")

        # The corner, above Plasma's desktop; once the pointer has left, the
        # panel closes and the corner is armed again.
        armed = desk.log().count("corner pixel at")
        desk.mousemove(300, 300)
        desk.mousemove(0, 0)
        desk.wait_log(desk.proc, "panel surface at 0,0 256x78", "the panel opened")
        desk.mousemove(600, 400)
        wait_until(lambda: desk.log().count("corner pixel at") > armed, 5, "the panel closed")

        # A left click: the program's own menu, on a layer surface, at the icon.
        desk.mousemove(*icon)
        clear = desk.screenshot()
        desk.click(1)
        desk.wait_log(desk.proc, "menu surface at", "the program's own menu on a left click")
        # The menu is placed once the pointer has entered its surface.
        found = wait_until(lambda: MENU_LINE.search(desk.log()), 5, "the menu placed").groups()
        menu = tuple(int(v) for v in found)
        self.assertLessEqual(menu[1] + menu[3], desk.layout[1])
        self.assertLess(abs(menu[0] + menu[2] // 2 - icon[0]), 300)
        # Seen above the panel: Plasma 6's floating panel moves as the
        # pointer comes and goes.
        seen = (menu[0], menu[1], menu[2], min(menu[3], desk.layout[1] - PANEL_ROOM - menu[1]))
        wait_until(lambda: changed_box(desk.screenshot(), clear, seen), 5, "the menu drawn")
        # A click elsewhere closes it.
        desk.mousemove(60, 60)
        desk.click(1)
        wait_until(lambda: changed_box(desk.screenshot(), clear, seen) is None, 5,
                   "the menu closed by a click elsewhere")

        # Plasma's menu: 常に表示, 設定, a line, Exit. 設定 opens the dialog,
        # which KWin places in the middle of the screen.
        x, y, width, height = self.plasma_menu(desk, icon)
        before = desk.screenshot()
        desk.mousemove(x + 40, y + height * 48 // 100)
        desk.click(1)
        middle = (desk.layout[0] // 2 - 300, 60, 600, desk.layout[1] - 180)
        boxes = [None]

        def dialog_drawn():
            # Once drawn whole: the same box twice.
            boxes.append(changed_box(desk.screenshot(), before, middle))
            return boxes[-1] is not None and boxes[-1] == boxes[-2] and boxes[-1]
        dialog = wait_until(dialog_drawn, 10, "the settings dialog")
        self.assertGreater(dialog[2] * dialog[3], 250 * 250, dialog)

        # Exit, the last item of Plasma's menu, ends the program.
        x, y, width, height = self.plasma_menu(desk, icon, left=dialog[0] + dialog[2] + 4)
        desk.mousemove(x + 40, y + height - 10)
        desk.click(1)
        try:
            self.assertEqual(desk.proc.wait(10), 0)
        except subprocess.TimeoutExpired:
            self.fail("Exit in Plasma's menu did not end the program; menu at %s"
                      % ((x, y, width, height),))
