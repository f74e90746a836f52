"""The tray menu where the tray host draws none: swaybar and waybar ask the
item for ContextMenu (right click) and Activate (left click), and the
program opens its own menu on a layer surface at the place they give; and
an X11 build run through XWayland says why its corner cannot work."""

import re

from murel_e2e import wait_until
from wayland_desk import WaylandTest, differs

BAR_HEIGHT = 30
MENU_LINE = re.compile(r"menu at (-?\d+),(-?\d+) (\d+)x(\d+)")


class BarTest(WaylandTest):
    def bar_desk(self, tray):
        desk = self.wayland_desk(launch=False, dbus=True, tray=tray)
        desk.proc = desk.launch()
        return desk

    def icon_point(self, desk):
        """The middle of what the program's icon changed in the bar."""
        def drawn():
            image = desk.screenshot()
            changed = [x for x in range(0, image.width, 2) for y in range(4, BAR_HEIGHT - 4, 2)
                       if image.pixel(x, y) != desk.blank.pixel(x, y)]
            return changed and (min(changed) + max(changed)) // 2
        x = wait_until(drawn, 10, "the icon drawn in the bar")
        return x, BAR_HEIGHT // 2

    def menu_after(self, desk, action, count):
        """Runs action; the menu's box (x, y, width, height) once the
        program has shown it for the count-th time."""
        action()
        found = wait_until(lambda: len(MENU_LINE.findall(desk.log())) >= count and
                           MENU_LINE.findall(desk.log())[count - 1], 5,
                           "the menu shown (%d)" % count)
        box = tuple(int(v) for v in found)
        wait_until(lambda: self.menu_drawn(desk, box), 5, "the menu drawn at %s" % (box,))
        return box

    def menu_drawn(self, desk, box):
        return differs(desk.screenshot(), desk.blank, box)

    def assertMenuClosed(self, desk, box, what):
        wait_until(lambda: not self.menu_drawn(desk, box), 5, "the menu closed by %s" % what)

    def test_swaybar_opens_the_menu_on_either_button_and_exit_ends(self):
        desk = self.bar_desk("swaybar")
        icon = self.icon_point(desk)
        desk.mousemove(*icon)

        box = self.menu_after(desk, lambda: desk.click(3), 1)
        x, y, width, height = box
        # Beside the click, flipped to the left to stay on the output.
        self.assertEqual((x + width, y), (icon[0], icon[1] + 1), box)
        desk.key("Escape")
        self.assertMenuClosed(desk, box, "Escape")

        desk.mousemove(*icon)
        box = self.menu_after(desk, lambda: desk.click(1), 2)
        desk.mousemove(400, 400)
        desk.click(1)
        self.assertMenuClosed(desk, box, "a click elsewhere")

        desk.mousemove(*icon)
        box = self.menu_after(desk, lambda: desk.click(3), 3)
        x, y, width, height = box
        # Exit is the last item.
        desk.mousemove(x + 30, y + height - 10)
        desk.click(1)
        self.assertEqual(desk.proc.wait(10), 0)

    def test_waybar_left_click_opens_it_and_an_accelerator_chooses(self):
        desk = self.bar_desk("waybar")
        icon = self.icon_point(desk)
        desk.mousemove(*icon)
        self.menu_after(desk, lambda: desk.click(1), 1)
        # V: 常に表示, which shows the panel for good (where waybar's place
        # for the menu may be).
        desk.key("v")
        desk.wait_log(desk.proc, "panel surface at 0,0 256x78", "the panel shown for good")
        desk.mousemove(600, 400)
        self.assertPanelShownAt(desk, (0, 0, 256, 78))


class XWaylandTest(WaylandTest):
    def test_x11_build_under_xwayland_says_why_the_corner_is_dead(self):
        desk = self.wayland_desk(launch=False, xwayland=True)
        proc = desk.launch(wait=False, env={"QT_QPA_PLATFORM": "xcb"})
        desk.wait_log(proc, "XWayland", "the warning about XWayland")
        desk.wait_asleep(0, None, "the start over", proc=proc)
        log = desk.log(proc)
        self.assertEqual(log.count("XWayland"), 1, log)
        self.assertIn("QT_QPA_PLATFORM=wayland", log)
