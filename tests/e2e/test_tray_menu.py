"""The tray menu opens beside the pointer, never under it, with trayer at
each edge of the screen, so that a double click on the icon chooses
nothing; a middle click over the icon mutes and unmutes, on trayer (XEmbed)
and on lxqt-panel (StatusNotifierItem)."""

import time

from murel_e2e import SCREEN, DeskTest, beside, tray_edge, wait_until

LXQT_PANEL = '"lxqt-panel" "lxqt-panel"'
# How far from the pointer the menu's nearest edge may be.
SLACK = 32


class TrayMenuPlaceTest(DeskTest):
    def icon_centre(self, desk):
        return desk.tray_icon_centre()

    def assertNothingChosen(self, desk):
        time.sleep(0.8)
        self.assertIsNone(desk.proc.poll(), "murel ended:\n%s" % desk.log())
        self.assertIsNone(desk.panel_shown(), "常に表示 was chosen")
        self.assertIsNone(desk.top_level("設定"), "設定 was chosen")

    def test_the_menu_opens_beside_the_pointer_at_every_edge_and_a_double_click_chooses_nothing(self):
        for edge in ("bottom", "top", "left", "right"):
            with self.subTest(edge=edge), tray_edge(edge):
                desk = self.desk()
                icon = self.icon_centre(desk)
                for button in (1, 3):
                    desk.mousemove(*icon)
                    desk.click(button)
                    menu = wait_until(lambda: (m := desk.popup_menu()) and m.mapped and m, 5,
                                      "the menu after button %d" % button)
                    box = (menu.x, menu.y, menu.width, menu.height)
                    self.assertTrue(0 <= menu.x and menu.x + menu.width <= SCREEN[0] and
                                    0 <= menu.y and menu.y + menu.height <= SCREEN[1],
                                    "menu %r off the screen" % (box,))
                    self.assertTrue(beside(box, desk.cursor(), SLACK),
                                    "menu %r, pointer %s" % (box, desk.cursor()))
                    desk.run("xdotool", "key", "Escape")
                    wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")
                for button in (1, 3):
                    desk.mousemove(*icon)
                    desk.run("xdotool", "click", "--repeat", "2", "--delay", "250", str(button))
                    self.assertNothingChosen(desk)
                    if desk.popup_menu() is not None:
                        desk.run("xdotool", "key", "Escape")
                    wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")
                desk.close()

    def check_middle_click_mutes_and_unmutes(self, desk, point):
        desk.set_mute(False)
        volume = desk.volume()
        desk.mousemove(*point)
        desk.click(2)
        wait_until(desk.muted, 5, "muted by a middle click")
        desk.click(2)
        wait_until(lambda: not desk.muted(), 5, "unmuted by the next")
        self.assertEqual(desk.volume(), volume)
        self.assertIsNone(desk.popup_menu())

    def test_a_middle_click_on_trayer_mutes_and_unmutes(self):
        desk = self.desk()
        self.check_middle_click_mutes_and_unmutes(desk, self.icon_centre(desk))

    def test_a_middle_click_on_lxqt_panel_mutes_and_unmutes(self):
        desk = self.desk(dbus=True, tray="lxqt", launch=False)
        desk.proc = desk.launch(wait=False)
        panel = wait_until(lambda: next((w for w in desk.tree() if w.klass == LXQT_PANEL and
                                         w.width >= 1000), None), 10, "lxqt-panel's window")
        # The notification area is the panel's only plugin: its first place.
        point = (13, panel.y + panel.height // 2)

        def drawn():
            image = desk.screenshot()
            return len({image.pixel(point[0] + dx, point[1] + dy)
                        for dx in range(-8, 8) for dy in range(-8, 8)}) > 3
        wait_until(drawn, 10, "the icon drawn in the panel")
        self.check_middle_click_mutes_and_unmutes(desk, point)
