#!/usr/bin/env python3
"""What another program's volume change costs the real program, and how soon
the open panel shows it.

    outside-change.py [PROGRAM [CHANGES [NAME=PROGRAM...]]]

Each program runs in a private X desktop of its own (scripts/session.sh;
MUREL_AUDIO=pipewire for PipeWire), with its configuration present, twice:
once with the panel closed and once always shown (pointer away from it).
`pactl set-sink-volume` then makes CHANGES changes (default 100), 20, 30 %
in turn, each after the one before has settled (250 ms). Per change:

- wake-ups: the voluntary context switches of every thread of the program
  (/proc/PID/task/*/status), summed over the changes, by thread;
- CPU: the program's user and system time (/proc/PID/stat);
- latency (panel shown): from the sink's change event, as `pactl subscribe`
  reports it, to the X server's damage of the panel's window (the program
  has put its new picture there), both read in one select loop, so that
  their delivery costs roughly cancel out.

MUREL_STRACE=1 also counts the program's system calls over a further
CHANGES changes with `strace -f -c` (which slows it: no times then).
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
SETTLE = 0.25
CLK_TCK = os.sysconf("SC_CLK_TCK")


class Damage:
    """DamageNotify events of one window, over a connection of our own."""

    def __init__(self, display, window):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        xd = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in (x11.XPending, x11.XConnectionNumber, x11.XSync, x11.XNextEvent):
            f.argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if f is x11.XSync else
                                               [ctypes.c_void_p] if f is x11.XNextEvent else [])
        xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
        xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        xd.XDamageCreate.restype = ctypes.c_ulong
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        base, error = ctypes.c_int(), ctypes.c_int()
        if not xd.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            sys.exit("the X server has no DAMAGE extension")
        self.notify = base.value  # XDamageNotify is the extension's first event
        xd.XDamageCreate(self.dpy, window, 0)  # XDamageReportRawRectangles
        x11.XSync(self.dpy, 0)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(192)

    def drain(self):
        """Whether a damage came among the events read."""
        seen = False
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, self.event)
            seen = seen or ctypes.c_int.from_buffer(self.event).value == self.notify
        return seen


def switches(pid):
    """Voluntary context switches of each thread, by its name and id."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                fields = dict(line.split(":\t", 1) for line in f if ":\t" in line)
        except FileNotFoundError:
            continue
        out[(fields["Name"].strip(), tid)] = int(fields["voluntary_ctxt_switches"])
    return out


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


class Events:
    """`pactl subscribe`'s change events of sinks."""

    def __init__(self, env):
        self.proc = subprocess.Popen(["pactl", "subscribe"], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.fd = self.proc.stdout.fileno()
        self.buffer = b""

    def read(self):
        """Whether a sink's change came among the lines read."""
        self.buffer += os.read(self.fd, 4096)
        seen = False
        while b"\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\n", 1)
            seen = seen or b"'change' on sink #" in line
        return seen

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def change(desk, i):
    subprocess.run(["pactl", "set-sink-volume", "@DEFAULT_SINK@", "%d%%" % (20 + 10 * (i % 2))],
                   env=desk.env, check=True)


def quiet(events, damage, seconds):
    """Reads and drops whatever comes for that long."""
    end = time.monotonic() + seconds
    fds = [events.fd] + ([damage.fd] if damage else [])
    while time.monotonic() < end:
        for fd in select.select(fds, [], [], max(0, end - time.monotonic()))[0]:
            if fd == events.fd:
                events.read()
            else:
                damage.drain()


def measure(program, changes, shown):
    ini = ini_text(AlwaysShow=1, Left=LEFT, Top=TOP) if shown else ini_text()
    desk = Desk(ini, program=program)
    events = None
    try:
        proc = desk.launch()
        if shown:
            wait_until(desk.panel_shown, 5, "the panel")
        desk.mousemove(1000, 700)
        os.environ.update(desk.env)
        damage = Damage(desk.env["DISPLAY"], desk.panel_shown().id) if shown else None
        events = Events(desk.env)
        quiet(events, damage, 1.0)
        for i in range(4):  # the first changes warm everything
            change(desk, i)
            quiet(events, damage, SETTLE)
        before, ticks = switches(proc.pid), cpu_ticks(proc.pid)
        latencies = []
        for i in range(changes):
            pactl = subprocess.Popen(["pactl", "set-sink-volume", "@DEFAULT_SINK@",
                                      "%d%%" % (20 + 10 * (i % 2))], env=desk.env)
            event_at = damage_at = None
            deadline = time.monotonic() + 2
            fds = [events.fd] + ([damage.fd] if damage else [])
            while (event_at is None or (shown and damage_at is None)) and \
                    time.monotonic() < deadline:
                for fd in select.select(fds, [], [], 0.5)[0]:
                    now = time.monotonic()
                    if fd == events.fd:
                        if events.read() and event_at is None:
                            event_at = now
                    elif damage.drain() and damage_at is None:
                        damage_at = now
            pactl.wait()
            if event_at is None or (shown and damage_at is None):
                sys.exit("change %d: no %s within 2 s" % (i, "event" if event_at is None else
                                                          "new picture of the panel"))
            if shown:
                latencies.append((damage_at - event_at) * 1000)
            quiet(events, damage, SETTLE)
        after, ticks = switches(proc.pid), cpu_ticks(proc.pid) - ticks
        per_thread = {}
        for key, count in after.items():
            per_thread[key[0]] = per_thread.get(key[0], 0) + count - before.get(key, 0)
        calls = None
        if os.environ.get("MUREL_STRACE"):
            calls = strace_calls(desk, proc.pid, changes, events, damage)
        return per_thread, ticks, latencies, calls
    finally:
        if events:
            events.close()
        desk.close()


def strace_calls(desk, pid, changes, events, damage):
    out = os.path.join(desk.tmp, "strace.txt")
    tracer = subprocess.Popen(["strace", "-f", "-c", "-o", out, "-p", str(pid)],
                              stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    for i in range(changes):
        change(desk, i)
        quiet(events, damage, SETTLE)
    tracer.terminate()
    tracer.wait()
    with open(out) as f:
        for line in f:
            if line.strip().endswith("total"):
                return int(line.split()[3]) / changes
    return None


def percentile(values, p):
    values = sorted(values)
    return values[int(p * (len(values) - 1) + 0.5)]


def main():
    args = sys.argv[1:]
    named = [a for a in args if "=" in a]
    plain = [a for a in args if "=" not in a]
    program = os.path.abspath(plain[0]) if plain else None
    changes = int(plain[1]) if len(plain) > 1 else 100
    programs = [("murel", program)] + [(a.split("=", 1)[0], os.path.abspath(a.split("=", 1)[1]))
                                       for a in named]
    rows = []
    for name, path in programs:
        for shown in (False, True):
            per_thread, ticks, latencies, calls = measure(path, changes, shown)
            rows.append((name, shown, per_thread, ticks, latencies, calls))
    print("%s, %d changes each, %s" % (os.environ.get("MUREL_AUDIO") or "pulseaudio", changes,
                                        time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())))
    print("| program | panel | wake-ups a change | by thread | CPU ms a change | "
          "event → picture median / p95 ms | system calls a change |")
    print("|---|---|---:|---|---:|---:|---:|")
    for name, shown, per_thread, ticks, latencies, calls in rows:
        total = sum(per_thread.values()) / changes
        threads = ", ".join("%s %.2f" % (t, c / changes) for t, c in
                            sorted(per_thread.items(), key=lambda kv: -kv[1]) if c)
        late = ("%.2f / %.2f" % (statistics.median(latencies), percentile(latencies, 0.95))
                if latencies else "")
        print("| %s | %s | %.2f | %s | %.3f | %s | %s |" % (
            name, "shown" if shown else "closed", total, threads,
            ticks * 1000.0 / CLK_TCK / changes, late, "%.1f" % calls if calls else ""))


if __name__ == "__main__":
    main()
