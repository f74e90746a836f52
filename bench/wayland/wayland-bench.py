#!/usr/bin/env python3
"""Murel on headless sway: what it costs at rest, how fast it arms the
corner, and how long the corner takes to open the panel.

    bench/wayland/wayland-bench.py [PROGRAM [IDLE_SECONDS [RUNS]]]

PROGRAM defaults to build/murel, IDLE_SECONDS to 60, RUNS to 7. One private
session (scripts/session.sh --wayland sway, a PulseAudio null sink); the
virtual pointer is build/tests/wayland/murel_vpointer. Each start is a new
copy with its configuration already present (ShowCount=300). Times are read
from the program's input log (murel.input at debug level), polled every
2 ms: start-up ends at "corner pixel at", opening at "panel surface at".
Idle: CPU time of the process and voluntary context switches of its threads over
IDLE_SECONDS, 10 s after its start, the pointer resting away from it."""

import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "tests", "wayland")]

import murel_e2e  # noqa: E402
import wayland_desk  # noqa: E402
from murel_e2e import ini_text  # noqa: E402

SHOW_COUNT = 300


def wait_log(desk, proc, text, start):
    while text not in desk.log(proc):
        if proc.poll() is not None:
            raise SystemExit("murel ended:\n" + desk.log(proc))
        if time.monotonic() - start > 15:
            raise SystemExit("no %r within 15 s" % text)
        time.sleep(0.002)
    return time.monotonic() - start


def cost(pid):
    """CPU seconds of the whole process, and voluntary switches per thread."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    switches = {}
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            switches[task] = sum(int(line.split()[1]) for line in f
                                 if line.startswith("voluntary_ctxt_switches"))
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), switches


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "murel")
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    murel_e2e.PROGRAM = os.path.abspath(program)
    wayland_desk.VPOINTER = os.path.join(os.path.dirname(murel_e2e.PROGRAM), "tests", "wayland",
                                         "murel_vpointer")
    desk = wayland_desk.WaylandDesk(ini_text(ShowCount=SHOW_COUNT, HideCount=100))
    try:
        starts, opens = [], []
        for _ in range(runs):
            desk.mousemove(640, 400)
            start = time.monotonic()
            proc = desk.launch(wait=False)
            starts.append(wait_log(desk, proc, "corner pixel at", start))
            time.sleep(0.3)
            start = time.monotonic()
            desk.mousemove(0, 0)
            opens.append(wait_log(desk, proc, "panel surface at", start))
            desk.mousemove(640, 400)
            time.sleep(0.3)
            if len(desk.procs) < runs:
                desk.stop_program()
                desk.proc = None
        time.sleep(10)
        cpu0, sw0 = cost(proc.pid)
        time.sleep(idle)
        cpu1, sw1 = cost(proc.pid)
        with open("/proc/%d/status" % proc.pid) as f:
            rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS"))
        print("runs %d, idle %.0f s, ShowCount %d ms" % (runs, idle, SHOW_COUNT))
        print("start-up to the corner armed: median %.0f ms (min %.0f, max %.0f)"
              % tuple(1000 * v for v in (statistics.median(starts), min(starts), max(starts))))
        print("corner touched to the panel surface configured: median %.0f ms, %.0f ms past "
              "ShowCount (min %.0f, max %.0f)"
              % (1000 * statistics.median(opens), 1000 * statistics.median(opens) - SHOW_COUNT,
                 1000 * min(opens), 1000 * max(opens)))
        # Threads present at both readings; one that ended took its count along.
        woken = sum(sw1[t] - sw0[t] for t in sw1 if t in sw0)
        print("idle: CPU %.3f %%, %.2f voluntary switches/s over %d threads, RSS %.1f MiB"
              % (100 * (cpu1 - cpu0) / idle, woken / idle, len(sw1), rss / 1024))
    finally:
        desk.close()


if __name__ == "__main__":
    main()
