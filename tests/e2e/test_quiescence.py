"""The idle program sleeps instead of ticking, and still opens the panel,
never before its time, whether the pointer moves like a mouse, is warped, or
is moved by a program's grab. How soon it opens is measured in
bench/panel/open-latency.py; its wake-ups are compared with a 10 ms sleeper
measured beside it, so a busy machine moves both."""

import glob
import os
import subprocess
import sys
import time

from murel_e2e import DeskTest, ini_text, wait_until


def context_switches(pid):
    """The voluntary ones: each is a wait the process asked for. Involuntary
    ones count how often others took the core, which a busy machine sets."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


# A process that wakes every 10 ms, the cost of a plain poll without the
# round trips; it says when its start is over.
SLEEPER = "import time\nprint(flush=True)\nwhile True: time.sleep(0.01)"


def idle_switch_rates(desk, seconds):
    """Context switches a second of the program and of a 10 ms sleeper,
    over the same seconds."""
    desk.move_and_settle(900, 600, "the pointer away from the corner")
    sleeper = subprocess.Popen([sys.executable, "-c", SLEEPER], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE)
    try:
        sleeper.stdout.readline()
        pids = (desk.proc.pid, sleeper.pid)
        before, start = [context_switches(pid) for pid in pids], time.monotonic()
        time.sleep(seconds)
        after, elapsed = [context_switches(pid) for pid in pids], time.monotonic() - start
    finally:
        sleeper.kill()
        sleeper.wait()
    return [(a - b) / elapsed for a, b in zip(after, before)]


def warp_to_hot_spot(desk):
    """Seconds from a warp to the hot spot until the panel shows."""
    desk.move_and_settle(900, 600, "the pointer away from the corner")
    start = time.monotonic()
    desk.mousemove(0, 0)
    wait_until(desk.panel_shown, 5, "the panel to open")
    return time.monotonic() - start


class WakeupTest(DeskTest):
    """Wake-ups against the sleeper: run alone (tests/e2e/CMakeLists.txt)."""

    def test_idle_program_does_not_wake(self):
        rate, poll = idle_switch_rates(self.desk(), 10)
        # A plain 10 ms poll costs some 200 a second, the sleeper 100 on a
        # quiet machine; a sleeping tick that hears of warps from the X
        # server needs none.
        self.assertGreater(poll, 10, "the sleeper did not run")
        self.assertLess(rate, poll / 50, "%.1f context switches a second while idle, "
                        "a 10 ms sleeper %.1f" % (rate, poll))

    def test_without_record_a_slow_poll_finds_warps(self):
        desk = self.desk(ini_text(ShowCount=500), without=("RECORD",))
        # Four polls of the pointer a second, each a round trip.
        rate, poll = idle_switch_rates(desk, 5)
        # Four polls a second, two switches each: some 8 against the
        # sleeper's 100. A machine too busy to wake the sleeper on time
        # slows it more than the poll, hence the room above.
        self.assertGreater(poll, 10, "the sleeper did not run")
        self.assertGreater(rate, poll / 50, "no slow poll: %.1f a second" % rate)
        self.assertLess(rate, poll / 4, "%.1f context switches a second, a 10 ms sleeper %.1f: "
                        "not a slow poll" % (rate, poll))
        opened = warp_to_hot_spot(desk)
        self.assertGreaterEqual(opened, 0.5 - 0.02, "opened before ShowCount")


class QuiescenceTest(DeskTest):
    """Lower bounds only, which a busy machine cannot break."""

    def test_a_grab_that_confines_the_pointer_to_the_hot_spot_opens_the_panel(self):
        desk = self.desk(ini_text(ShowCount=500))
        desk.move_and_settle(900, 600, "the pointer away from the corner")
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "confine_pointer.py")
        grab = subprocess.Popen([sys.executable, helper, "0", "0", "5"], env=desk.env,
                                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.addCleanup(grab.wait)
        self.addCleanup(grab.kill)
        self.assertEqual(grab.stdout.readline().strip(), b"grabbed")
        self.assertEqual(desk.cursor(), (0, 0))
        wait_until(desk.panel_shown, 5, "the panel to open")

    def test_mouse_motion_to_the_hot_spot_opens_after_show_count(self):
        desk = self.desk(ini_text(ShowCount=1000))
        desk.move_and_settle(900, 600, "the pointer away from the corner")
        start = time.monotonic()
        desk.mousemove_relative(-4000, -4000)  # stops at the corner
        self.assertEqual(desk.cursor(), (0, 0))
        wait_until(desk.panel_shown, 5, "the panel to open")
        self.assertGreaterEqual(time.monotonic() - start, 1.0 - 0.02, "opened before ShowCount")

    def test_warp_to_the_hot_spot_opens_after_show_count(self):
        opened = warp_to_hot_spot(self.desk(ini_text(ShowCount=500)))
        self.assertGreaterEqual(opened, 0.5 - 0.02, "opened before ShowCount")
