"""Start and end of the real program: one copy only, and the configuration
written on an orderly end."""

import os
import signal
import subprocess
import time

from murel_e2e import EXIT_KEYS, PANEL_BACKGROUND, DeskTest, ini_text


class SecondCopyTest(DeskTest):
    """A time against a baseline: run alone (tests/e2e/CMakeLists.txt)."""

    def test_second_copy_exits_at_once_leaving_one_tray_icon(self):
        desk = self.desk()
        # What starting and ending a copy costs on this desktop now: one
        # that only prints its version.
        start = time.monotonic()
        version = subprocess.run([desk.program, "--version"], env=desk.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        self.assertEqual(version.returncode, 0)
        baseline = time.monotonic() - start
        second = desk.launch(wait=False)
        start = time.monotonic()
        status = second.wait(10)
        self.assertEqual(status, 0)
        self.assertLess(time.monotonic() - start - baseline, 3, "the second copy lingered")
        self.assertEqual(desk.log(second), "", "the second copy said something")
        # The first copy still takes in input, and its icon is the only one.
        desk.move_and_settle(700, 500, "the first copy after the second ended")
        self.assertEqual(len(desk.tray_icons()), 1)
        self.assertIsNone(desk.proc.poll(), "the first copy ended")


class LifecycleTest(DeskTest):
    def test_sigterm_on_first_run_writes_the_exit_keys_in_order(self):
        desk = self.desk()
        self.assertFalse(os.path.exists(desk.ini_path))
        self.assertEqual(desk.stop_program(signal.SIGTERM), 0)
        pairs = desk.read_ini_pairs()
        self.assertEqual([k for k, _ in pairs], EXIT_KEYS)
        values = dict(pairs)
        self.assertEqual(values["SkinDir"], desk.app_dir + "/img/")
        self.assertEqual((values["AlwaysShow"], values["Left"], values["Top"]), ("0", "0", "0"))

    def test_sighup_and_sigint_end_in_order_sigkill_keeps_the_file(self):
        for sig, writes in ((signal.SIGHUP, True), (signal.SIGINT, True), (signal.SIGKILL, False)):
            with self.subTest(signal=sig.name):
                before = ini_text(ShowCount=300, Unknown="kept")
                desk = self.desk(before)
                status = desk.stop_program(sig)
                after = desk.read_ini()
                if writes:
                    self.assertEqual(status, 0)
                    self.assertIn("Unknown=kept", after)
                    self.assertEqual([k for k, _ in desk.read_ini_pairs()],
                                     ["ShowCount", "Unknown"] + EXIT_KEYS)
                else:
                    self.assertEqual(after, before)
                desk.close()


class DisplayLossTest(DeskTest):
    def test_the_x_server_killed_leaves_the_runs_changes_in_the_file(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=300, Top=200, ShowCount=300))
        self.assertPanelAt(desk, (300, 200, 256, 78))
        # Dragged by its background 200 right and 100 down during the run.
        grip = (300 + PANEL_BACKGROUND[0], 200 + PANEL_BACKGROUND[1])
        desk.mousemove(*grip)
        desk.run("xdotool", "mousedown", "1")
        for dx, dy in ((100, 50), (200, 100)):
            desk.mousemove(grip[0] + dx, grip[1] + dy)
        desk.run("xdotool", "mouseup", "1")
        self.assertPanelAt(desk, (500, 300, 256, 78))
        desk.kill_display()
        # Its own status, not the one each version of Qt would choose.
        self.assertEqual(desk.proc.wait(10), 3)
        self.assertIn("The X11 connection broke", desk.log())
        pairs = desk.read_ini_pairs()
        self.assertEqual([k for k, _ in pairs], ["AlwaysShow", "Left", "Top", "ShowCount"]
                         + EXIT_KEYS[3:])
        values = dict(pairs)
        self.assertEqual((values["AlwaysShow"], values["Left"], values["Top"]), ("1", "500", "300"))
        self.assertEqual(values["ShowCount"], "300")
