"""A compositor without a layer shell (Weston, as GNOME): the program says
once why the corner cannot work there, keeps running and stays idle."""

import os
import time

from wayland_desk import WaylandTest


class WestonTest(WaylandTest):
    def test_says_why_the_corner_is_unavailable_and_keeps_running_idle(self):
        desk = self.wayland_desk(compositor="weston", launch=False)
        proc = desk.launch(wait=False)
        desk.wait_log(proc, "no layer shell", "the message about the missing layer shell")
        # The tick falls asleep for good: nothing is left to say.
        desk.wait_asleep(0, None, "the start over", proc=proc)
        self.assertIsNone(proc.poll(), "the program ended")
        self.assertEqual(desk.log(proc).count("no layer shell"), 1, "said more than once")

        def wakeups():
            total = 0
            for task in os.listdir("/proc/%d/task" % proc.pid):
                with open("/proc/%d/task/%s/status" % (proc.pid, task)) as f:
                    total += sum(int(line.split()[1]) for line in f
                                 if line.startswith("voluntary_ctxt_switches"))
            return total

        before = wakeups()
        time.sleep(2.0)
        # A 10 ms tick that never slept would wake about 200 times here.
        self.assertLess(wakeups() - before, 20, "busy while nothing can happen")
        self.assertEqual(desk.stop_program(), 0)
