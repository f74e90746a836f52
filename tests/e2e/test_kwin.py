"""The corner under KWin on X11 in its default configuration: KWin keeps the
top-left corner for an effect (Present Windows in 5.27, Overview in 6) and
pushes the pointer back off it. The
program's own window above KWin's edge keeps the corner pixel its own."""

import re
import time

from murel_e2e import SCREEN, Desk, DeskTest, ini_text, kwin_top_left, wait_until

PANEL = (256, 78)


class KWinX11Test(DeskTest):
    def kwin_desk(self, ini=None):
        desk = Desk(ini, display=("--kwin-x11",), tray="none")
        self.addCleanup(desk.close)
        return desk

    def corner_window(self, desk):
        return next((w for w in desk.tree() if w.name == "murel corner" and desk.is_mapped(w)),
                    None)

    def active_effects(self, desk):
        out = desk.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                       "/Effects", "org.freedesktop.DBus.Properties.Get",
                       "string:org.kde.kwin.Effects", "string:activeEffects")
        return re.findall(r'string "([^"]+)"', out)

    def launch(self, desk):
        proc = desk.launch(wait=False)
        wait_until(lambda: self.corner_window(desk), 15, "the program's window on KWin's corner")
        return proc

    def test_top_left_opens_every_time_kwins_effect_never_and_top_right_as_before(self):
        desk = self.kwin_desk()
        # Without the program, a push into the corner starts the effect of
        # KWin's defaults, the one the program names on Wayland.
        effect = kwin_top_left(desk)[0]

        def push():
            # KWin acts on a second push that comes soon, but not too soon,
            # after the first.
            desk.mousemove(30, 30)
            desk.mousemove_relative(-60, -60)
            time.sleep(0.15)
            desk.mousemove_relative(-5, -5)
            time.sleep(0.3)
            return effect in self.active_effects(desk)
        wait_until(push, 10, "%s started by KWin's corner" % effect)
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: effect not in self.active_effects(desk), 5, "%s closed" % effect)
        proc = self.launch(desk)
        self.assertEqual(self.corner_window(desk).geometry, (0, 0, 1, 1))
        for attempt in range(5):
            desk.mousemove(600, 400)
            wait_until(lambda: not desk.panel_shown(), 5, "the panel closed (%d)" % attempt)
            # A mouse's push into the corner, past it.
            desk.mousemove(30, 30)
            desk.mousemove_relative(-60, -60)
            try:
                self.assertPanelAt(desk, (0, 0) + PANEL)
            except AssertionError:
                self.fail("the push %d of 5 did not open the panel; the cursor is at %s"
                          % (attempt + 1, desk.cursor()))
        # Held against the corner, and pushed twice more.
        for _ in range(2):
            desk.mousemove_relative(-5, -5)
            time.sleep(0.3)
        self.assertNotIn(effect, self.active_effects(desk))
        self.check_meter_and_wheel(desk, 0, 0)

        proc.terminate()
        self.assertEqual(proc.wait(10), 0)
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(WindowPos=0))
        desk.proc = desk.launch(wait=False)
        # KWin keeps nothing on the top-right corner: no window of ours either,
        # once the program has started and its tick has fallen asleep.
        desk.wait_asleep(0, None, "the program started again", timeout=15)
        self.assertIsNone(self.corner_window(desk))
        desk.mousemove(SCREEN[0] - 1, 0)
        self.assertPanelAt(desk, (SCREEN[0] - PANEL[0], 0) + PANEL)
