"""Plasma's tray on KWin's Wayland session, its panel at each edge of the
screen: a left click on the program's icon opens the program's own menu
beside the pointer, wholly on the output, and a double click leaves the
program running with nothing chosen."""

import re
import shutil
import time
import unittest

from murel_e2e import beside, wait_until
from test_plasma import PlasmaDesk, changed_box
from wayland_desk import WaylandTest

MENU_LINE = re.compile(r"menu at (-?\d+),(-?\d+) (\d+)x(\d+)")
# Wider than Plasma's panel, floating or not.
STRIP = 64


def icon_point(image, edge):
    """The program's icon in a panel at edge, or None: the blue of its sound
    waves, the only blue in the panel's second half, where the tray is."""
    w, h = image.width, image.height
    xs = range(w - STRIP, w) if edge == "right" else range(0, STRIP) if edge == "left" else \
        range(w // 2, w)
    ys = range(h - STRIP, h) if edge == "bottom" else range(0, STRIP) if edge == "top" else \
        range(h // 2, h)
    blue = [(x, y) for y in ys for x in xs
            if (p := image.pixel(x, y))[2] > p[0] + 80 and p[2] > p[1] + 20]
    if len(blue) < 10:
        return None
    return (sum(x for x, _ in blue) // len(blue) - 4, sum(y for _, y in blue) // len(blue))


@unittest.skipUnless(shutil.which("plasmashell"), "plasmashell is not installed")
class PlasmaMenuPlaceTest(WaylandTest):
    def move_panel(self, desk, edge):
        script = 'panels().forEach(function (p) { p.location = "%s"; })' % edge
        desk.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell",
                 "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", "string:" + script)

    def menus(self, desk):
        return [tuple(int(v) for v in m) for m in MENU_LINE.findall(desk.log())]

    def test_a_left_click_opens_the_menu_beside_the_pointer_and_a_double_click_chooses_nothing(self):
        desk = PlasmaDesk()
        self.addCleanup(desk.close)
        desk.proc = desk.launch()
        for edge in ("bottom", "top", "left", "right"):
            with self.subTest(edge=edge):
                if edge != "bottom":
                    self.move_panel(desk, edge)
                icon = wait_until(lambda: icon_point(desk.screenshot(), edge), 30,
                                  "the icon in Plasma's tray at the %s" % edge)
                # Where it rests once the panel has moved.
                time.sleep(1)
                icon = wait_until(lambda: icon_point(desk.screenshot(), edge), 10, "the icon")
                # Plasma's item takes a click once it has seen the pointer come.
                desk.mousemove(icon[0] - 10, icon[1])
                desk.mousemove(*icon)
                time.sleep(0.5)
                count = len(self.menus(desk))
                desk.click(1)
                box = wait_until(lambda: len(self.menus(desk)) > count and self.menus(desk)[-1],
                                 10, "the program's menu on a left click")
                x, y, w, h = box
                self.assertTrue(0 <= x and x + w <= desk.layout[0] and
                                0 <= y and y + h <= desk.layout[1], "menu %r off the output" % (box,))
                self.assertTrue(beside(box, icon, STRIP), "menu %r, pointer %s" % (box, icon))
                # A click elsewhere closes it.
                desk.mousemove(desk.layout[0] // 2, desk.layout[1] // 2)
                desk.click(1)
                time.sleep(0.5)

                middle = (desk.layout[0] // 2 - 300, 100, 600, desk.layout[1] - 200)
                before = desk.screenshot()
                log = desk.log()
                desk.mousemove(*icon)
                time.sleep(0.5)
                desk.click(1)
                time.sleep(0.25)
                desk.click(1)
                time.sleep(1)
                self.assertIsNone(desk.proc.poll(), "a double click ended murel:\n%s" % desk.log())
                self.assertNotIn("panel surface at", desk.log()[len(log):], "常に表示 was chosen")
                self.assertIsNone(changed_box(desk.screenshot(), before, middle), "設定 was chosen")
                desk.mousemove(desk.layout[0] // 2, desk.layout[1] // 2)
                desk.click(1)
                time.sleep(0.5)
