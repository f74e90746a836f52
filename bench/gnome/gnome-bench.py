#!/usr/bin/env python3
"""Murel on headless gnome-shell 43, through its shell extension: how fast
the meter reaches the sound server, how fast it arms the corner, what it
costs at rest, and how fast an outside change reaches the panel's picture.

    bench/gnome/gnome-bench.py [PROGRAM [SAMPLES [IDLE_SECONDS [RUNS]]]]

PROGRAM defaults to build/murel (its extension from build/gnome-shell), SAMPLES
to 100, IDLE_SECONDS to 60, RUNS to 7. Run it with the system's python3,
which has python3-gi. One private session
(scripts/session.sh --gnome, as tests/gnome starts it); the pointer comes
from the tests' input extension, whose MoveTo call returns once the virtual
device has moved it.

- Meter: the panel always shown, the pointer moved between two points of the
  meter that mean different volumes; from the MoveTo call to the sink's
  change event in `pactl subscribe` (started beforehand).
- Start-up: from the program's start to the extension's corner sensor
  mapped (the input extension's Find, polled every 2 ms), RUNS fresh copies.
- Outside change: the panel always shown, `pactl set-sink-volume` from
  this process; from the sink's change event to Murel's Draw call to the
  extension, as `dbus-monitor --profile` on the private bus shows it. Both
  are read by this process in one select loop, so their delivery costs
  roughly cancel; the shell's own paint of the new texture is not included.
- Idle: the program's CPU and the voluntary context switches of its threads
  over IDLE_SECONDS, SETTLE s after its start, the pointer away from it; the
  shell's CPU over the same span with Murel idle, without Murel (the
  extension enabled and unused), and with Murel's extension disabled, each
  SETTLE s after the change before it. SETTLE is 30: what starting costs
  once is left out (Qt's GTK theme, which Qt loads on GNOME, arms GTK's
  accessibility bridge, whose one timeout fires about 16 s after the start;
  the shell runs a burst of JavaScript once, about 20 s after Murel starts)."""

import os
import select
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "tests", "gnome")]

import murel_e2e  # noqa: E402
from gnome_desk import MUREL_NAME, GnomeDesk, missing  # noqa: E402
from murel_e2e import PANEL_METER_Y, ini_text, wait_until  # noqa: E402

UUID = "murel@murel.org"
SETTLE = 30


def p95(values):
    values = sorted(values)
    return values[int(0.95 * (len(values) - 1) + 0.5)]


def summary(values):
    return "median %.1f ms, p95 %.1f ms, n %d" % (statistics.median(values), p95(values),
                                                  len(values))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def switches(pid):
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            counts[task] = sum(int(line.split()[1]) for line in f
                               if line.startswith("voluntary_ctxt_switches"))
    return counts


def shell_pid(desk):
    with open(os.path.join(desk.session, "pids"), encoding="utf-8") as f:
        return next(int(pid) for name, pid in (line.split() for line in f)
                    if name == "gnome-shell")


class Lines:
    """The lines of a child's output as they arrive, each with the
    monotonic time this process read it."""

    def __init__(self, cmd, env):
        self.proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def fileno(self):
        return self.proc.stdout.fileno()

    def read(self):
        now = time.monotonic()
        self.buffer += os.read(self.fileno(), 65536)
        *lines, self.buffer = self.buffer.split(b"\n")
        return [(now, line) for line in lines]

    def drain(self):
        while select.select([self], [], [], 0)[0]:
            self.read()
        self.buffer = b""

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def wait_lines(streams, want, timeout=2):
    """The time of the first line of each stream that want[stream] accepts."""
    seen = {}
    deadline = time.monotonic() + timeout
    while len(seen) < len(want):
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        for stream in select.select(list(want), [], [], left)[0]:
            for when, line in stream.read():
                if stream not in seen and want[stream](line):
                    seen[stream] = when
    return seen


def sink_changed(line):
    return b"'change' on sink #" in line


def stop(desk, proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)
    wait_until(lambda: not desk.owner(MUREL_NAME), 5, "murel's name released")
    wait_until(lambda: not desk.shown("murel-sensor") and not desk.shown("murel-surface-0"), 5,
               "murel's actors gone")


def panel_box(desk):
    def placed():
        shown, box, _ = desk.find("murel-surface-0")
        return shown and box
    return wait_until(placed, 5, "the panel always shown")


def meter(desk, events, samples):
    x0, y0, _, _ = panel_box(desk)
    times = []
    for i in range(samples + 5):
        x = x0 + 72 + (40 if i % 2 else 120)
        events.drain()
        start = time.monotonic()
        desk.mousemove(x, y0 + PANEL_METER_Y)
        seen = wait_lines([events], {events: sink_changed})
        if seen is None:
            raise SystemExit("no volume change within 2 s of move %d" % i)
        if i >= 5:  # the first moves wake and warm everything
            times.append((seen[events] - start) * 1000)
        time.sleep(0.05)
    return times


def outside(desk, events, draws, samples):
    desk.mousemove(960, 900)
    times = []
    for i in range(samples + 5):
        time.sleep(0.05)
        events.drain()
        draws.drain()
        desk.set_volume(20 + 10 * (i % 2))
        seen = wait_lines([events, draws], {events: sink_changed,
                                            draws: lambda line: line.endswith(b"Draw")})
        if seen is None:
            raise SystemExit("no volume change and Draw within 2 s of change %d" % i)
        if i >= 5:
            times.append((seen[draws] - seen[events]) * 1000)
    return times


def main():
    if missing():
        raise SystemExit(missing())
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "murel")
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    idle = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    murel_e2e.PROGRAM = os.path.abspath(program)
    desk = GnomeDesk(ini_text())
    events = draws = None
    try:
        print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
        shell = shell_pid(desk)
        desk.mousemove(960, 600)

        # Start-up to the corner armed.
        starts = []
        for _ in range(runs):
            with open(desk.ini_path, "w", encoding="utf-8") as f:
                f.write(ini_text())
            start = time.monotonic()
            proc = desk.launch(wait=False)
            while not desk.shown("murel-sensor"):
                if proc.poll() is not None:
                    raise SystemExit("murel ended:\n" + desk.log(proc))
                if time.monotonic() - start > 15:
                    raise SystemExit("no corner within 15 s")
                time.sleep(0.002)
            starts.append((time.monotonic() - start) * 1000)
            time.sleep(0.3)
            stop(desk, proc)
        print("start-up to the corner armed: median %.0f ms (min %.0f, max %.0f), runs %d"
              % (statistics.median(starts), min(starts), max(starts), runs), flush=True)

        # The panel always shown: meter and outside changes.
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(AlwaysShow=1))
        proc = desk.launch()
        events = Lines(["pactl", "subscribe"], desk.env)
        draws = Lines(["dbus-monitor", "--address", desk.env["DBUS_SESSION_BUS_ADDRESS"],
                       "--profile", "type='method_call',interface='org.murel.Shell1',"
                       "member='Draw'"], desk.env)
        time.sleep(0.5)
        print("meter motion to the server's volume change: " + summary(meter(desk, events,
                                                                              samples)),
              flush=True)
        print("outside change to the panel's Draw call: " + summary(outside(desk, events, draws,
                                                                            samples)),
              flush=True)
        stop(desk, proc)

        # Idle.
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text())
        proc = desk.launch()
        desk.mousemove(960, 600)
        time.sleep(SETTLE)
        cpu0, sw0, shell0 = cpu_seconds(proc.pid), switches(proc.pid), cpu_seconds(shell)
        time.sleep(idle)
        cpu1, sw1, shell1 = cpu_seconds(proc.pid), switches(proc.pid), cpu_seconds(shell)
        woken = sum(sw1[t] - sw0[t] for t in sw1 if t in sw0)
        print("idle %.0f s: murel CPU %.3f %%, %d voluntary switches over %d threads"
              % (idle, 100 * (cpu1 - cpu0) / idle, woken, len(sw1)), flush=True)
        print("shell CPU, murel idle: %.3f %%" % (100 * (shell1 - shell0) / idle), flush=True)
        stop(desk, proc)
        time.sleep(SETTLE)
        shell0 = cpu_seconds(shell)
        time.sleep(idle)
        print("shell CPU, no murel, its extension enabled: %.3f %%"
              % (100 * (cpu_seconds(shell) - shell0) / idle), flush=True)
        desk.set_extension(UUID, False)
        time.sleep(SETTLE)
        shell0 = cpu_seconds(shell)
        time.sleep(idle)
        print("shell CPU, murel's extension disabled: %.3f %%"
              % (100 * (cpu_seconds(shell) - shell0) / idle), flush=True)
        print("load average at end: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    finally:
        for stream in (events, draws):
            if stream:
                stream.close()
        desk.close()


if __name__ == "__main__":
    main()
