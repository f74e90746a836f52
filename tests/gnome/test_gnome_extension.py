"""Murel's extension as the shell treats it and as others might: disabled
and enabled again as around the lock screen, a process of another program
holding Murel's name before Murel starts, a fast drag of the always-shown
panel, the wheel over Murel's top-bar button, and the shell's log after the
pointer crossed Murel's surfaces. One headless gnome-shell (43 or 48) for
the module, without a tray host, so that Murel's button is in the top bar;
its extension answers the desk's copy of Murel alone."""

import os
import time
import unittest

from gnome_desk import MUREL_NAME, CallError, FakeMurel, SharedDesk, end_murel, missing
from murel_e2e import PANEL_BACKGROUND, DeskTest, ini_text, wait_until

PANEL = (256, 78)
MUREL_UUID = "murel@murel.org"
SHELL_NAME = "org.murel.Shell"
ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
CLUTTER_WARNING = "retval == CLUTTER_EVENT_PROPAGATE"

shared_desk = SharedDesk(tray=False, stand_in=False)
tearDownModule = shared_desk.close


@unittest.skipIf(missing(), missing())
class ExtensionLifeTest(DeskTest):
    def setUp(self):
        self.desk = shared_desk()
        self.desk.mousemove(960, 600)

    def murel(self, **keys):
        with open(self.desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(**keys))
        proc = self.desk.launch()
        self.addCleanup(self.stop, proc)
        self.addCleanup(self.desk.mousemove, 960, 600)
        return proc

    def stop(self, proc):
        # A squatter may hold Murel's name after it.
        end_murel(self.desk, proc, name_released=False)

    def shell_log(self):
        with open(os.path.join(self.desk.session, "gnome-shell.log"), encoding="utf-8",
                  errors="replace") as f:
            return f.read()

    def assertNoErrorOfOurs(self):
        """No exception in the shell's log came from Murel's extension."""
        self.assertNotRegex(self.shell_log(), r"JS ERROR[^\n]*\n[^\n]*murel@murel\.org")

    def buttons(self):
        return self.desk.input("Count", "(s)", ("murel-tray",))[0]

    def at_rest(self, name):
        """find(name) once the actor's place has held for 0.2 s."""
        places = []

        def resting():
            found = self.desk.find(name)
            places.append(found[1] if found[0] else None)
            return len(places) > 2 and places[-1] and places[-1] == places[-3] and found
        return wait_until(resting, 5, "%s at rest" % name, interval=0.1)

    def point_at(self, name):
        _, (x, y, w, h), _ = self.at_rest(name)
        self.desk.mousemove(x + w // 2, y + h // 2)

    def panel_place(self):
        shown, place, _ = self.desk.find("murel-surface-0")
        return tuple(place) if shown else None

    def relock(self):
        """The extension disabled and enabled again, as the lock screen does."""
        self.desk.set_extension(MUREL_UUID, False)
        wait_until(lambda: not self.desk.owner(SHELL_NAME), 5, "the extension disabled")
        self.assertEqual(self.buttons(), 0, "Murel's button stayed with the extension disabled")
        self.desk.set_extension(MUREL_UUID, True)
        wait_until(lambda: self.desk.owner(SHELL_NAME), 5, "the extension enabled again")

    def test_disabled_and_enabled_again_it_shows_one_button_whose_menu_opens_the_dialog(self):
        desk = self.desk
        self.murel()
        wait_until(lambda: self.buttons() == 1, 5, "Murel's button in the top bar")
        for _ in range(2):
            self.relock()
            wait_until(lambda: desk.shown("murel-sensor"), 5, "Murel's corner armed again")
            wait_until(lambda: self.buttons() == 1, 5, "Murel's button back")
            time.sleep(0.3)
            self.assertEqual(self.buttons(), 1, "more than one button")
        self.assertNotIn("Extension point conflict", self.shell_log())
        self.assertNoErrorOfOurs()

        windows = len(desk.input("Windows")[0])
        self.point_at("murel-tray")
        desk.click()
        wait_until(lambda: desk.shown("murel-tray-menu"), 5, "the menu open on a left click")
        settings = wait_until(lambda: [i for i in range(1, 12) if
                                       any(t.startswith("設定")
                                           for t in desk.find("murel-tray-item-%d" % i)[2])],
                              5, "the menu's settings item")[0]
        self.point_at("murel-tray-item-%d" % settings)
        desk.click()
        wait_until(lambda: len(desk.input("Windows")[0]) > windows, 10, "the settings dialog")

    def test_a_process_holding_murels_name_first_is_refused_and_murel_gets_its_corner(self):
        desk = self.desk
        squatter = FakeMurel(desk)
        self.addCleanup(squatter.close)
        self.assertEqual(desk.owner(MUREL_NAME), squatter.name)

        def refused_all():
            for method, signature, args in (("GetPointer", None, ()),
                                            ("SetHotSpot", "(bii)", (True, 0, 0)),
                                            ("Place", "(uiiiib)", (0, 0, 0, 256, 78, True)),
                                            ("WatchPointer", "(uu)", (1, 0)),
                                            ("Draw", "(uiiiay)", (0, 1, 1, 4, [0] * 4))):
                with self.assertRaises(CallError, msg=method) as refused:
                    squatter.call(method, signature, *args)
                self.assertEqual(refused.exception.name, ACCESS_DENIED, method)
        refused_all()
        self.assertFalse(desk.shown("murel-sensor"), "the squatter armed a sensor")

        self.murel()
        self.assertEqual(desk.owner(MUREL_NAME), squatter.name, "the squatter lost the name")
        desk.mousemove(0, 0)
        wait_until(lambda: desk.shown("murel-surface-0"), 5, "Murel's panel at its corner")
        refused_all()
        desk.mousemove(600, 400)
        time.sleep(0.3)
        self.assertEqual([m for m in list(squatter.lines.queue) if "signal" in m], [],
                         "the squatter was sent the pointer")

    def test_the_always_shown_panel_dragged_fast_follows_the_pointer_to_the_end(self):
        desk = self.desk
        self.murel(AlwaysShow=1, Left=300, Top=300)
        wait_until(lambda: self.panel_place() == (300, 300) + PANEL, 5, "the panel at 300, 300")
        # Pressed 6 px from the panel's right edge, as soon as it shows: the
        # pointer leaves the panel as soon as the panel lags 6 px behind it.
        # The first move off the panel reaches the shell with the press, as
        # in a busy shell: the stage hands the press on only after it, to
        # what the pointer is then over.
        start = (300 + PANEL[0] - 6, 300 + PANEL_BACKGROUND[1])
        desk.mousemove(*start)
        self.addCleanup(desk.mouseup)
        desk.mousedown_and_move(start[0] + 10, start[1])
        # 400 px to the right, 10 px each 8 ms.
        for step in range(2, 41):
            time.sleep(0.008)
            desk.mousemove(start[0] + 10 * step, start[1])
        wait_until(lambda: self.panel_place() == (700, 300) + PANEL, 5,
                   lambda: "the panel at 700, 300 (it is at %s)" % (self.panel_place(),))
        desk.mouseup()
        time.sleep(0.2)
        self.assertEqual(self.panel_place(), (700, 300) + PANEL, "moved after the release")
        self.assertNoErrorOfOurs()

    def test_surfaces_show_above_the_top_bar_and_below_modal_dialogs(self):
        # The lock screen is the shell's: it disables the extension, which
        # takes every surface (the test of disable and enable above).
        desk = self.desk
        self.murel()
        desk.mousemove(0, 0)
        wait_until(lambda: desk.shown("murel-surface-0"), 5, "the panel at the corner")
        layers = desk.input("Stacking")[0]
        for ours in ("murel-surface-0", "murel-sensor"):
            self.assertLess(layers.index("panelBox"), layers.index(ours), (ours, layers))
            self.assertLess(layers.index(ours), layers.index("modalDialogGroup"), (ours, layers))

    def test_the_wheel_over_murels_button_steps_the_volume(self):
        desk = self.desk
        proc = self.murel()
        self.point_at("murel-tray")

        # Murel sums the Scroll calls that reach it in one pass of its loop:
        # each turn is taken (the tick it woke has fallen asleep) before the
        # next, or a busy Murel sees up and down as none.
        def turn(notches):
            mark = desk.log_mark(proc)
            desk.wheel(notches)
            desk.wait_asleep(mark, None, "%+d notches over Murel's button" % notches, proc=proc)
        self.check_wheel_over_icon(desk, turn)

    def test_crossing_murels_surfaces_leaves_no_clutter_warning(self):
        desk = self.desk
        self.murel(AlwaysShow=1, Left=300, Top=300)
        wait_until(lambda: desk.shown("murel-surface-0"), 5, "the always-shown panel")
        before = self.shell_log().count(CLUTTER_WARNING)
        self.point_at("murel-tray")
        for _ in range(20):
            desk.mousemove(300 + PANEL_BACKGROUND[0], 300 + PANEL_BACKGROUND[1])
            time.sleep(0.03)
            desk.mousemove(900, 700)
            time.sleep(0.03)
            self.point_at("murel-tray")
        desk.mousemove(900, 700)
        time.sleep(0.5)
        self.assertEqual(self.shell_log().count(CLUTTER_WARNING), before,
                         "Clutter warned of a handler's return value")
        self.assertNoErrorOfOurs()
