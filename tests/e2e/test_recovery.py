"""The sound server goes away under the running program: a server started
again is followed without a restart, one that never comes back leaves the
program running and idle with "-1" as the volume; a loss shows no box.
The panel is open (always shown) and in hidden mode, whose window title is
the volume, so the volume is read there."""

import os
import re
import subprocess
import time
import unittest

from murel_e2e import SESSION, DeskTest, ini_text, wait_until


def has_cards():
    """A sound card beside the server would be found by the rescan instead."""
    try:
        with open("/proc/asound/cards") as f:
            return any(line[:4].strip().isdigit() for line in f)
    except FileNotFoundError:
        return False


def cpu_seconds(pid):
    """User and system time of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


@unittest.skipIf(has_cards(), "the machine has sound cards of its own")
class RecoveryTest(DeskTest):
    def start(self):
        desk = self.desk(ini_text(HideMode=1, AlwaysShow=1))
        desk.mousemove(900, 600)
        desk.set_volume(30)
        self.wait_title(desk, "30")
        return desk

    def audio(self, desk, command):
        subprocess.run([SESSION, command, desk.session], check=True, stdout=subprocess.DEVNULL)

    def title(self, desk):
        panel = desk.top_level(r"-?\d+")
        return panel.name if panel else None

    def wait_title(self, desk, text, timeout=5):
        wait_until(lambda: self.title(desk) == text, timeout,
                   lambda: "panel title %r, expected %r" % (self.title(desk), text))

    def error_boxes(self, desk):
        """Shown windows of the program other than the panel."""
        return [w for w in desk.windows() if w.mapped and not re.fullmatch(r"-?\d+", w.name or "")]

    def cpu_share(self, desk, seconds):
        before, start = cpu_seconds(desk.proc.pid), time.monotonic()
        time.sleep(seconds)
        return (cpu_seconds(desk.proc.pid) - before) / (time.monotonic() - start)

    def assertIdle(self, desk, seconds, baseline):
        """At most 2 % of a core above what the program took, on the same
        desktop, while the server was there."""
        share = self.cpu_share(desk, seconds)
        self.assertLess(share - baseline, 0.02, "%.1f %% of a core while the server is away, "
                        "%.1f %% while it was there" % (share * 100, baseline * 100))

    def test_a_restarted_server_is_followed_without_a_restart(self):
        desk = self.start()
        baseline = self.cpu_share(desk, 3)
        for round, percent in enumerate((45, 55, 65)):
            self.audio(desk, "kill-audio")
            self.wait_title(desk, "-1")
            if round == 0:
                self.assertIdle(desk, 3, baseline)
            self.audio(desk, "restart-audio")
            desk.set_volume(percent)
            # The scans come 0.5, 1.5, 3.5 and 7.5 s after the loss.
            self.wait_title(desk, str(percent), timeout=10)
            self.assertEqual(self.error_boxes(desk), [], "a box for a lost device")
        # Its notifications arrive.
        desk.set_volume(60)
        self.wait_title(desk, "60")
        self.assertEqual(self.error_boxes(desk), [])
        self.assertIsNone(desk.proc.poll())

    def test_a_server_that_never_comes_back_leaves_the_program_idle(self):
        desk = self.start()
        baseline = self.cpu_share(desk, 3)
        self.audio(desk, "stop-audio")
        self.wait_title(desk, "-1")
        # Past the back-off: a scan every 5 s.
        time.sleep(8)
        logged = desk.log()
        self.assertIdle(desk, 6, baseline)
        # The failing scans are quiet: a day of them must not fill the
        # session's error log.
        self.assertEqual(desk.log()[len(logged):], logged[:0])
        self.assertIsNone(desk.proc.poll())
        self.assertEqual(self.title(desk), "-1")
        self.assertEqual(self.error_boxes(desk), [])
