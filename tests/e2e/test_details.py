"""Small things a user meets at once: a saved place kept as it was, the
wheel under any modifier, and the built-in caption clear of the value."""

from murel_e2e import DeskTest, ini_text, parse_ini, wait_until

LEFT, TOP = 300, 200


class DetailsTest(DeskTest):
    def test_a_saved_place_near_the_right_and_bottom_edges_is_kept(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=1270, Top=586))
        self.assertPanelAt(desk, (1270, 586, 256, 78))
        self.assertEqual(desk.stop_program(), 0)
        keys = dict(parse_ini(desk.read_ini()))
        self.assertEqual((keys["Left"], keys["Top"]), ("1270", "586"))

    def test_the_wheel_steps_whatever_modifiers_are_held(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP))
        self.assertPanelAt(desk, (LEFT, TOP, 256, 78))
        desk.set_volume(50)
        desk.mousemove(LEFT + 120, TOP + 74)  # the background below the meter
        expected = 50
        for keys, notches in ((("Alt_L",), 1), (("Control_L",), -1), (("Shift_L",), 1),
                              (("Alt_L", "Control_L", "Shift_L"), -2)):
            for key in keys:
                desk.keydown(key)
            try:
                desk.wheel(notches)
            finally:
                for key in keys:
                    desk.keyup(key)
            expected += 10 * notches
            wait_until(lambda: desk.volume() == expected, 5,
                       lambda: "%s + wheel %+d: volume %d%% (it is %d%%)"
                       % ("+".join(keys), notches, expected, desk.volume()))

    def test_the_caption_and_the_value_do_not_touch(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP))
        self.assertPanelAt(desk, (LEFT, TOP, 256, 78))
        desk.move_and_settle(900, 700, "the pointer away from the panel")
        image = desk.screenshot()
        # The value's label begins at 56; the column before it is the black
        # band's on every row of the texts.
        inked = [y - TOP for y in range(TOP + 6, TOP + 26)
                 if max(image.pixel(LEFT + 55, y)) > 48]
        self.assertEqual(inked, [], "the caption reaches column 55 on these rows")
        # Both texts are drawn at all.
        for left, right in ((12, 55), (56, 90)):
            self.assertTrue(any(max(image.pixel(LEFT + x, y)) > 160
                                for x in range(left, right) for y in range(TOP + 6, TOP + 26)),
                            "no text between columns %d and %d" % (left, right))
