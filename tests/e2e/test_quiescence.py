"""The idle program sleeps instead of ticking, and still opens the panel on
time, whether the pointer moves like a mouse or is warped."""

import glob
import time

from murel_e2e import DeskTest, ini_text, wait_until


def context_switches(pid):
    total = 0
    for path in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


class QuiescenceTest(DeskTest):
    def test_idle_program_wakes_only_a_few_times_a_second(self):
        desk = self.desk()
        desk.mousemove(900, 600)
        time.sleep(1)
        before, start = context_switches(desk.proc.pid), time.monotonic()
        time.sleep(10)
        rate = (context_switches(desk.proc.pid) - before) / (time.monotonic() - start)
        # A plain 10 ms poll costs some 300 a second; a sleeping tick that
        # hears of warps from the X server needs none.
        self.assertLess(rate, 2, "%.1f context switches a second while idle" % rate)

    def test_mouse_motion_to_the_hot_spot_opens_after_show_count(self):
        desk = self.desk(ini_text(ShowCount=1000))
        desk.mousemove(900, 600)
        time.sleep(1)
        start = time.monotonic()
        desk.mousemove_relative(-4000, -4000)  # stops at the corner
        self.assertEqual(desk.cursor(), (0, 0))
        wait_until(desk.panel_shown, 5, "the panel to open")
        self.assertGreaterEqual(time.monotonic() - start, 1.0 - 0.02, "opened before ShowCount")

    def test_warp_to_the_hot_spot_opens_after_show_count(self):
        desk = self.desk(ini_text(ShowCount=500))
        desk.mousemove(900, 600)
        time.sleep(1)
        start = time.monotonic()
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        opened = time.monotonic() - start
        self.assertGreaterEqual(opened, 0.5 - 0.02, "opened before ShowCount")
        # A tick, and the time it takes to look; the slow pointer poll, for
        # an X server that cannot report warps, would take up to 250 ms more.
        self.assertLess(opened, 0.5 + 0.25 + 0.25, "opened late")
