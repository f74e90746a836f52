"""Hidden mode on the real program: Ctrl + mouse, the arrow keys, the mute
key and the three-digit indicator."""

from murel_e2e import DeskTest, ini_text, wait_until

START = (500, 500)
INDICATOR = (484, 482, 32, 18)  # 32 x 18, bottom edge on the cursor's row
RED = (255, 0, 0)


class HideModeTest(DeskTest):
    def hidden_desk(self, volume=50):
        desk = self.desk(ini_text(HideMode=1, VolumeDistance=10))
        desk.set_volume(volume)
        desk.set_mute(False)
        desk.move_and_settle(*START, "the pointer at the start")
        return desk

    def hold_ctrl(self, desk):
        desk.keydown("ctrl")
        self.addCleanup(desk.run, "xdotool", "keyup", "ctrl", check=False)
        try:
            return wait_until(lambda: (w := desk.indicator()) and w.mapped and w, 5,
                              "the indicator to show")
        except AssertionError:
            self.fail("indicator is %r" % desk.indicator())

    def test_ctrl_shows_the_indicator_and_travel_sets_the_volume(self):
        desk = self.hidden_desk(50)
        indicator = self.hold_ctrl(desk)
        self.assertEqual(indicator.geometry, INDICATOR)
        desk.mousemove(START[0] + 25, START[1])
        wait_until(lambda: desk.volume() == 52, 5,
                   lambda: "52 %% after 25 pixels (it is %d %%)" % desk.volume())
        # Travel along the other axis changes nothing.
        desk.move_and_settle(START[0] + 25, START[1] + 40, "travel along the other axis")
        self.assertEqual(desk.volume(), 52)
        self.assertEqual(desk.indicator().geometry, INDICATOR, "the indicator followed the cursor")
        desk.keyup("ctrl")
        wait_until(lambda: not desk.indicator().mapped, 5, "the indicator to hide")

    def test_up_arrow_held_raises_the_volume(self):
        desk = self.hidden_desk(50)
        self.hold_ctrl(desk)
        desk.keydown("Up")
        try:
            wait_until(lambda: desk.volume() >= 55, 5, "the volume to rise with Up held")
        finally:
            desk.keyup("Up")

    def test_keys_follow_a_new_keyboard_layout(self):
        # On a French layout M sits where the US one has the semicolon: the
        # keys are looked up again when the mapping changes.
        desk = self.hidden_desk(50)
        desk.run("setxkbmap", "fr")
        self.addCleanup(desk.run, "setxkbmap", "us", check=False)
        self.hold_ctrl(desk)
        desk.keydown("m")
        try:
            wait_until(desk.muted, 5, "mute from M on the French layout")
        finally:
            desk.keyup("m")
        desk.keydown("Up")
        try:
            wait_until(lambda: desk.volume() > 50, 5, "the volume to rise with Up")
        finally:
            desk.keyup("Up")

    def test_m_toggles_mute_once_per_press_and_reddens_the_frame(self):
        desk = self.hidden_desk(50)
        indicator = self.hold_ctrl(desk)
        for press, muted in ((1, True), (2, False)):
            with self.subTest(press=press):
                desk.keydown("m")
                wait_until(lambda: desk.muted() == muted, 5, "mute %s" % muted)
                # Held through the ticks that take in travel after it: still
                # one toggle.
                volume = desk.volume()
                desk.mousemove_relative(20, 0)
                wait_until(lambda: desk.volume() > volume, 5, "travel with M held")
                self.assertEqual(desk.muted(), muted)
                frame = wait_until(lambda: desk.screenshot().pixel(indicator.x, indicator.y)
                                   == (RED if muted else (0, 0, 0)) or None, 5,
                                   "the frame colour after press %d" % press)
                self.assertTrue(frame)
                desk.keyup("m")
