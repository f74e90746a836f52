#!/usr/bin/env python3
"""Pointer motion over the open panel's meter to the sound server's volume.

    meter-latency.py [PROGRAM [SAMPLES]]

Starts PROGRAM (default build/murel) in a private desktop with a sound
server (scripts/session.sh; MUREL_AUDIO=pipewire picks PipeWire where the
session script offers it), the panel always shown, and moves the pointer
with XTest between two points of the meter that mean different volumes. Per
move it times from the motion request to the server's change event for the
sink (read from `pactl subscribe`, started beforehand), and prints the
median and the 95th percentile in ms. The panel's 10 ms tick is the floor
of what the program adds.
"""
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from murel_e2e import Desk, ini_text, wait_until  # noqa: E402

LEFT, TOP = 300, 200
METER_Y = TOP + 36 + 16


def main():
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    desk = Desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP), program=program)
    events = None
    try:
        desk.launch()
        wait_until(desk.panel_shown, 5, "the panel")
        os.environ.update(desk.env)
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_int, ctypes.c_ulong]
        display = xlib.XOpenDisplay(desk.env["DISPLAY"].encode())
        events = subprocess.Popen(["pactl", "subscribe"], env=desk.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, bufsize=0)
        time.sleep(0.5)
        times = []
        buffer = b""
        for i in range(samples + 5):
            x = LEFT + 72 + (40 if i % 2 else 120)
            start = time.monotonic()
            xtst.XTestFakeMotionEvent(display, -1, x, METER_Y, 0)
            xlib.XFlush(display)
            seen = None
            while seen is None and time.monotonic() - start < 2:
                ready, _, _ = select.select([events.stdout], [], [], 2)
                if ready:
                    buffer += os.read(events.stdout.fileno(), 4096)
                    while b"\n" in buffer:
                        line, buffer = buffer.split(b"\n", 1)
                        if b"'change' on sink #" in line and seen is None:
                            seen = time.monotonic()
            if seen is None:
                sys.exit("no volume change within 2 s of move %d" % i)
            if i >= 5:  # the first moves wake and warm everything
                times.append((seen - start) * 1000)
            time.sleep(0.05)
            # Events of the same change that came late are not the next one's.
            while select.select([events.stdout], [], [], 0)[0]:
                os.read(events.stdout.fileno(), 4096)
            buffer = b""
        times.sort()
        print("motion to server volume change, %d moves: median %.1f ms, p95 %.1f ms"
              % (len(times), statistics.median(times), times[int(0.95 * (len(times) - 1) + 0.5)]))
    finally:
        if events:
            events.terminate()
            events.wait()
        desk.close()


if __name__ == "__main__":
    main()
