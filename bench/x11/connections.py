#!/usr/bin/env python3
"""The program's X connections and what they and its start-up keep resident.

    connections.py [PROGRAM [ROUNDS [NAME=PROGRAM...]]]

Each program runs in a private X desktop of its own (scripts/session.sh:
Xvfb, openbox, trayer, a sound server), all of them at the same time, with
their configuration present; 10 s after the start it reads: the program's
sockets that lead to the X server (`ss -xpn`), its Rss, Pss and
Private_Dirty (/proc/PID/smaps_rollup), and the resident KiB of
libpcre2-16 (/proc/PID/smaps), which only a regular expression brings in.
Medians of ROUNDS (default 3), side by side, in a table for bench/README.md.

An xcb connection's own heap (its buffers and the server's setup) is read
in a private desktop with mallinfo2 around xcb_connect, once per program
run, and multiplied by the connections.
"""
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from murel_e2e import Desk, ini_text  # noqa: E402
from test_x11_connection import x_connections  # noqa: E402

SETTLE = 10


def rollup(pid):
    out = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            m = re.match(r"(\w+):\s+(\d+) kB", line)
            if m:
                out[m.group(1)] = int(m.group(2))
    return out


def library_rss(pid, name):
    total, inside = 0, False
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                inside = name in line
            elif inside and line.startswith("Rss:"):
                total += int(line.split()[1])
    return total


CONNECTION_PROBE = r"""
import ctypes, ctypes.util
class MI2(ctypes.Structure):
    _fields_ = [(n, ctypes.c_size_t) for n in ("arena", "ordblks", "smblks", "hblks", "hblkhd",
                "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]
libc = ctypes.CDLL("libc.so.6")
libc.mallinfo2.restype = MI2
xcb = ctypes.CDLL(ctypes.util.find_library("xcb"))
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
def used():
    m = libc.mallinfo2()
    return m.uordblks + m.hblkhd
xcb.xcb_connect(None, None)  # the first one also loads what every one needs
deltas = []
for i in range(5):
    before = used()
    xcb.xcb_connect(None, None)
    deltas.append(used() - before)
print(sorted(deltas)[2])
"""


def main():
    programs, rounds = [("murel", None)], 3
    for i, arg in enumerate(sys.argv[1:]):
        name, _, path = arg.rpartition("=")
        if name:
            programs.append((name, os.path.abspath(path)))
        elif i == 0:
            programs[0] = ("murel", os.path.abspath(arg))
        else:
            rounds = int(arg)
    results = {name: [] for name, _ in programs}
    per_connection = None
    for _ in range(rounds):
        desks = []
        try:
            for name, path in programs:
                desk = Desk(ini_text(), program=path)
                desks.append((name, desk, desk.launch()))
            time.sleep(SETTLE)
            for name, desk, proc in desks:
                r = rollup(proc.pid)
                results[name].append((x_connections(desk, proc.pid), r["Rss"], r["Pss"],
                                      r["Private_Dirty"], library_rss(proc.pid, "libpcre2-16")))
            if per_connection is None:
                per_connection = int(desks[0][1].run(sys.executable, "-c", CONNECTION_PROBE))
        finally:
            for _, desk, _ in desks:
                desk.close()
    print("%d rounds, %s, each 10 s after its start; an xcb connection's heap: %.1f KiB"
          % (rounds, time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), per_connection / 1024))
    print("| program | X connections | their heap KiB | Rss MiB | Pss MiB | Private_Dirty KiB "
          "| libpcre2-16 resident KiB |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, _ in programs:
        rows = results[name]
        med = [statistics.median(r[i] for r in rows) for i in range(5)]
        print("| %s | %d | %.0f | %.1f | %.1f | %.0f | %.0f |" % (
            name, med[0], med[0] * per_connection / 1024, med[1] / 1024, med[2] / 1024, med[3],
            med[4]))
    print("Private_Dirty of each round, KiB: " + ", ".join(
        "%s %s" % (name, " ".join(str(r[3]) for r in results[name])) for name, _ in programs))


if __name__ == "__main__":
    main()
