#!/usr/bin/env python3
"""From the pointer reaching the hot spot to the panel on screen, with the
program asleep beforehand.

    open-latency.py [PROGRAM [SAMPLES]]

Starts PROGRAM (default build/murel) in private desktops (scripts/session.sh)
with ShowCount=500 and, per sample, rests the pointer away from the corner
for a second (the tick falls asleep), then brings it to the hot spot in one
of three ways and times until the panel's window is mapped (polled every
20 ms, as the end-to-end tests do):

- warp: an absolute move, heard through the X server's RECORD extension;
- warp, no RECORD: the same on an X server without RECORD, found by the
  250 ms poll of the sleeping tick;
- grab: another program's pointer grab confined to the hot spot
  (tests/e2e/confine_pointer.py).

Prints the median and the 95th percentile of the time past ShowCount in
ms. The end-to-end tests check only that the panel opens, and never early;
the figures that were their upper bounds (a tick of 250 ms and 250 ms to
look, plus the 250 ms poll without RECORD) are what to compare with.
"""
import os
import statistics
import subprocess
import sys
import time

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")
sys.path.insert(0, E2E)
from murel_e2e import Desk, ini_text, wait_until  # noqa: E402

SHOW_COUNT = 500


def rest_away(desk):
    desk.mousemove(900, 600)
    wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")
    time.sleep(1)


def warp(desk):
    rest_away(desk)
    start = time.monotonic()
    desk.mousemove(0, 0)
    wait_until(desk.panel_shown, 5, "the panel to open")
    return time.monotonic() - start


def grab(desk):
    rest_away(desk)
    helper = os.path.join(E2E, "confine_pointer.py")
    proc = subprocess.Popen([sys.executable, helper, "0", "0", "3"], env=desk.env,
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        if proc.stdout.readline().strip() != b"grabbed":
            raise RuntimeError("the pointer grab failed")
        start = time.monotonic()
        wait_until(desk.panel_shown, 5, "the panel to open")
        return time.monotonic() - start
    finally:
        proc.kill()
        proc.wait()


def measure(program, samples, without, how):
    desk = Desk(ini_text(ShowCount=SHOW_COUNT, HideCount=100), program=program, without=without)
    try:
        desk.launch()
        return [(how(desk) - SHOW_COUNT / 1000) * 1000 for _ in range(samples)]
    finally:
        desk.close()


def main():
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    for name, without, how in (("warp", (), warp), ("warp, no RECORD", ("RECORD",), warp),
                               ("grab", (), grab)):
        times = sorted(measure(program, samples, without, how))
        p95 = times[min(len(times) - 1, int(round(0.95 * (len(times) - 1))))]
        print("%-16s %d samples: past ShowCount median %.0f ms, p95 %.0f ms"
              % (name, len(times), statistics.median(times), p95))


if __name__ == "__main__":
    main()
