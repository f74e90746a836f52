"""End-to-end harness: the real program in a private desktop.

Each test gets its own session (scripts/session.sh: Xvfb, openbox, trayer, a
null sink on the sound server that MUREL_AUDIO names: pulseaudio, the
default, or pipewire) and its own copy of the program in a temporary folder,
with a murel.ini the test writes. Input goes through xdotool, windows are read
with xdotool and xwininfo, pixels with import, the volume with pactl. Waits
poll against a deadline, for what the input causes, never for a time: what a
move must not cause is looked for once the program's tick has fallen asleep
after it (Desk.wait_asleep, from the program's input log). Everything started here is ended by its PID: the
program first, then the session. MUREL_E2E_KEEP=1 keeps each test's folder
(program copy, configuration file, logs) for a look afterwards.
"""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SESSION = os.path.join(ROOT, "scripts", "session.sh")
PROGRAM = os.environ.get("MUREL_PROGRAM", os.path.join(ROOT, "build", "murel"))
AUDIO = os.environ.get("MUREL_AUDIO") or "pulseaudio"

SCREEN = (1920, 1080)
# WM_CLASS of the program's windows, as xwininfo shows it.
PROGRAM_CLASS = '"murel" "murel"'
# Fourteen keys the program writes at an orderly end, in their order.
EXIT_KEYS = ["AlwaysShow", "Left", "Top", "OnCtrl", "UseSkin", "SkinDir", "HideMode",
             "UseAlt", "UseShift", "MouseDirection", "VolumeDistance", "ShowValue",
             "UseHotKey", "UseHotKeyMute"]


# The program's input log, on in every desk: among its lines the one the tick
# leaves as it falls asleep (Desk.wait_asleep).
INPUT_LOG_RULES = "murel.input.debug=true"


class Timeout(AssertionError):
    pass


@contextlib.contextmanager
def tray_edge(edge):
    """The tray host's (or bar's) edge of the screen, for the desks made
    inside (session.sh reads MUREL_TRAY_EDGE)."""
    old = os.environ.get("MUREL_TRAY_EDGE")
    os.environ["MUREL_TRAY_EDGE"] = edge
    try:
        yield
    finally:
        if old is None:
            os.environ.pop("MUREL_TRAY_EDGE")
        else:
            os.environ["MUREL_TRAY_EDGE"] = old


def beside(box, point, slack):
    """Whether box (x, y, width, height) leaves the pixel point uncovered
    and comes within slack pixels of it."""
    x, y, w, h = box
    px, py = point
    covers = x <= px < x + w and y <= py < y + h
    gap = max(x - px, px - (x + w - 1), y - py, py - (y + h - 1))
    return not covers and gap <= slack


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns something true; returns that value.
    what names the awaited state; a callable is asked at the time-out, so it
    can tell the state reached instead. After a second of waiting it asks
    only every 0.1 s: most predicates start a process, and the desktops
    waiting side by side share the machine's cores."""
    start = time.monotonic()
    deadline = start + timeout
    while True:
        value = predicate()
        if value:
            return value
        now = time.monotonic()
        if now > deadline:
            raise Timeout("%s: not within %.1f s" % (what() if callable(what) else what, timeout))
        time.sleep(interval if now - start < 1.0 else max(interval, 0.1))


def ini_text(**keys):
    """A configuration file with the given keys in section [Setting]."""
    return "[Setting]\n" + "".join("%s=%s\n" % kv for kv in keys.items())


def parse_ini(text):
    """The keys of section [Setting] as an ordered list of (key, value)."""
    pairs, section = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].lower()
        elif section == "setting" and "=" in line:
            key, value = line.split("=", 1)
            pairs.append((key.strip(), value.strip()))
    return pairs


class Window:
    TREE_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): '
                           r'\((.*)\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)')

    def __init__(self, wid, name, klass, x, y, w, h, depth, parent):
        self.id, self.name, self.klass = wid, name, klass
        self.x, self.y, self.width, self.height = x, y, w, h
        self.depth, self.parent = depth, parent
        self.mapped = False

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return "Window(%#x %r %s %s)" % (self.id, self.name, self.geometry,
                                         "mapped" if self.mapped else "unmapped")


class Image:
    """A screenshot: width, height and RGB bytes, read from a binary PPM."""

    def __init__(self, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = data[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def plasma_icon_point(image, panel_height=44):
    """The program's icon in Plasma's tray, or None: the blue of its sound
    waves, the only blue in the right half of the panel at the screen's
    foot."""
    blue = [(x, y) for y in range(image.height - panel_height, image.height)
            for x in range(image.width // 2, image.width)
            if (p := image.pixel(x, y))[2] > p[0] + 80 and p[2] > p[1] + 20]
    if len(blue) < 10:
        return None
    return (sum(x for x, _ in blue) // len(blue) - 4, sum(y for _, y in blue) // len(blue))


def kwin_top_left(desk):
    """What the running KWin keeps the top-left corner for by default: the
    effect and how the program names it (5.27: Present Windows; 6.3:
    Overview, as KWin on X11 shows)."""
    info = desk.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/KWin",
                    "org.kde.KWin.supportInformation")
    if re.search(r"KWin version: 5\.", info):
        return "windowview", "Present Windows ([Effect-windowview] BorderActivateAll)"
    return "overview", "Overview ([Effect-overview] BorderActivate)"


class Desk:
    """A private desktop with the program copied into a folder of its own."""

    def __init__(self, ini=None, program=None, without=(), size=None, dbus=False, tray=None,
                 a11y=False, display=("--x",)):
        self.program_source = program or PROGRAM
        self.tmp = tempfile.mkdtemp(prefix="murel-e2e-")
        self.session = os.path.join(self.tmp, "session")
        self.app_dir = os.path.join(self.tmp, "app")
        self.program = os.path.join(self.app_dir, "murel")
        self.ini_path = os.path.join(self.app_dir, "murel.ini")
        self.procs = []
        self.proc = None
        self.closed = False
        self.last_click = 0.0
        os.makedirs(self.app_dir)
        shutil.copy2(self.program_source, self.program)
        # The Wayland services, opened from beside the program.
        module = os.path.join(os.path.dirname(self.program_source), "murel-wayland.so")
        if os.path.exists(module):
            shutil.copy2(module, self.app_dir)
        # Qt 6.4 to 6.7: the dialogs' decorations without EGL, from beside it too.
        shm = os.path.join(os.path.dirname(self.program_source), "wayland-graphics-integration-client")
        if os.path.isdir(shm):
            shutil.copytree(shm, os.path.join(self.app_dir, os.path.basename(shm)))
        img = os.path.join(os.path.dirname(self.program_source), "img")
        if os.path.isdir(img):
            shutil.copytree(img, os.path.join(self.app_dir, "img"))
        if ini is not None:
            with open(self.ini_path, "w", encoding="utf-8") as f:
                f.write(ini)
        self.env = None
        try:
            options = [arg for name in without for arg in ("--without", name)]
            if size:
                options += ["--size", "%dx%d" % size]
            if dbus:
                options.append("--dbus")
            if a11y:
                options.append("--a11y")
            if tray:
                options += ["--tray", tray]
            subprocess.run([SESSION, "start", self.session, "--audio=" + AUDIO, *display, *options],
                           check=True, stdout=subprocess.DEVNULL)
        except subprocess.CalledProcessError:
            self.close()
            raise
        self.env = self._session_env()
        self.env.setdefault("QT_LOGGING_RULES", INPUT_LOG_RULES)

    def _session_env(self):
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "PULSE_SERVER", "PIPEWIRE_REMOTE", "WAYLAND_DISPLAY",
                     "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        # Window names such as "設定" come out of xwininfo as UTF-8.
        env["LC_ALL"] = "C.UTF-8"
        with open(os.path.join(self.session, "env"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"export (\w+)='(.*)'$", line.strip())
                if m:
                    env[m.group(1)] = m.group(2)
        return env

    # --- processes -------------------------------------------------------

    def launch(self, wait=True, env=None, args=(), stdin=subprocess.DEVNULL):
        """Starts a copy of the program; with wait, until its tray icon docks.
        env: variables to set (None unsets) for the program alone."""
        log = open(os.path.join(self.tmp, "murel-%d.log" % len(self.procs)), "wb")
        program_env = dict(self.env)
        for name, value in (env or {}).items():
            program_env.pop(name, None)
            if value is not None:
                program_env[name] = value
        proc = subprocess.Popen([self.program, *args], cwd=self.app_dir, env=program_env,
                                stdin=stdin, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(proc)
        if self.proc is None:
            self.proc = proc
        if wait:
            wait_until(lambda: proc.poll() is not None or self.tray_icons(proc.pid), 15,
                       "the tray icon of murel to dock")
            if proc.poll() is not None:
                raise AssertionError("murel ended at start with status %s:\n%s"
                                     % (proc.returncode, self.log(proc)))
        return proc

    def log(self, proc=None):
        index = self.procs.index(proc or self.proc)
        with open(os.path.join(self.tmp, "murel-%d.log" % index), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def log_mark(self, proc=None):
        """The place in the program's log that wait_asleep waits after."""
        return len(self.log(proc))

    def wait_asleep(self, mark, at, what, timeout=5, proc=None):
        """Waits for the program's tick to fall asleep after the log's place
        mark with the pointer at the point at (None: anywhere). By then it
        has taken in the input that came before, and nothing is pending that
        could change what it shows without new input: what it has not done
        by then it will not do."""
        line = re.compile(r"tick asleep, pointer at %s$"
                          % (r"-?\d+,-?\d+" if at is None else "%d,%d" % tuple(at)), re.M)
        wait_until(lambda: line.search(self.log(proc)[mark:]), timeout,
                   "%s: the tick asleep with the pointer at %s" % (what, at or "any place"))

    def move_and_settle(self, x, y, what, timeout=5, anywhere=False, proc=None):
        """Moves the pointer to x, y and waits for the program's tick to
        have seen it there and fallen asleep. anywhere: the program's
        coordinates are not the screen's (a scale), so the line may name any
        place."""
        log = self.log(proc)
        # A pointer there already moves nowhere: the last sleep may be the one.
        mark = max(log.rfind("tick asleep"), 0) if self.pointer_place() == (x, y) else len(log)
        self.mousemove(x, y)
        self.wait_asleep(mark, None if anywhere else (x, y), what, timeout, proc)

    def pointer_place(self):
        """Where the pointer is, or None where the harness cannot ask."""
        return self.cursor()

    def stop_program(self, sig=signal.SIGTERM, timeout=10):
        """Sends sig to the first copy and waits for it to end; its status."""
        proc = self.proc
        proc.send_signal(sig)
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise AssertionError("murel did not end within %d s of signal %d" % (timeout, sig))

    def kill_display(self):
        """Kills the session's X server or compositor (SIGKILL), as a crash
        or the end of a login session does."""
        with open(os.path.join(self.session, "pids"), encoding="utf-8") as f:
            for line in f:
                name, pid = line.split()
                if name in ("Xvfb", "sway", "labwc", "weston"):
                    os.kill(int(pid), signal.SIGKILL)

    def close(self):
        if self.closed:
            return
        self.closed = True
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        subprocess.run([SESSION, "stop", self.session], stdout=subprocess.DEVNULL)
        for proc in self.procs:
            output = self.log(proc)
            if output:
                print("--- output of murel (pid %d) ---\n%s" % (proc.pid, output.rstrip()))
        if os.environ.get("MUREL_E2E_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def run(self, *cmd, check=True):
        """Runs a command inside the session; its standard output."""
        done = subprocess.run(list(cmd), env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(cmd), done.returncode,
                                                         done.stderr.decode(errors="replace")))
        return done.stdout.decode("utf-8", "replace")

    # --- input -----------------------------------------------------------

    def mousemove(self, x, y):
        """Warps the pointer (an absolute move: no raw motion event)."""
        self.run("xdotool", "mousemove", str(x), str(y))

    def mousemove_relative(self, dx, dy):
        """Moves the pointer the way a mouse does (raw motion events)."""
        self.run("xdotool", "mousemove_relative", "--", str(dx), str(dy))

    def cursor(self):
        out = self.run("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def keydown(self, key):
        self.run("xdotool", "keydown", key)

    def keyup(self, key):
        self.run("xdotool", "keyup", key)

    def click(self, button=1):
        # Two clicks closer than the double-click interval make a double click,
        # which the tray icon ignores; a person's clicks are further apart.
        pause = self.last_click + 0.6 - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        self.run("xdotool", "click", str(button))
        self.last_click = time.monotonic()

    def wheel(self, notches):
        """Positive notches turn the wheel up (button 4), negative down (5)."""
        button = "4" if notches > 0 else "5"
        for _ in range(abs(notches)):
            self.run("xdotool", "click", button)

    # --- windows ---------------------------------------------------------

    def tree(self):
        """Every window of the display, in tree order, with its map state."""
        for _ in range(20):
            # Fails when a window goes away while it is being listed.
            done = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if done.returncode == 0:
                break
        else:
            raise AssertionError("xwininfo -root -tree kept failing")
        windows, stack = [], []
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            m = Window.TREE_LINE.match(line)
            if not m:
                continue
            depth = len(m.group(1))
            while stack and stack[-1].depth >= depth:
                stack.pop()
            win = Window(int(m.group(2), 16), m.group(3), m.group(4), int(m.group(7)),
                         int(m.group(8)), int(m.group(5)), int(m.group(6)), depth,
                         stack[-1] if stack else None)
            windows.append(win)
            stack.append(win)
        return windows

    def is_mapped(self, window):
        out = self.run("xwininfo", "-id", str(window.id), check=False)
        return "Map State: IsViewable" in out

    def windows(self, name_pattern=None):
        """The program's top-level windows (children of the root, or of a
        window manager's frame there: KWin's holds a wrapper that holds the
        window), with their map state; only those whose name matches
        name_pattern when it is given."""
        found = []
        for w in self.tree():
            frame = w.parent
            # A wrapper and its frame are the window manager's and carry no
            # class; a tray's socket sits in the tray's window, which does.
            if (frame is not None and frame.parent is not None and not frame.klass
                    and not frame.parent.klass):
                frame = frame.parent
            top = frame is None or frame.parent is None
            if not top or w.klass != PROGRAM_CLASS:
                continue
            if name_pattern is not None and not re.fullmatch(name_pattern, w.name or ""):
                continue
            w.mapped = self.is_mapped(w)
            found.append(w)
        return found

    def top_level(self, name_pattern):
        """The program's top-level window whose name matches, or None."""
        found = self.windows(name_pattern)
        return found[0] if found else None

    def resting_top_level(self, name_pattern, timeout=5):
        """The mapped top-level window once its place has held for 0.3 s: a
        dialog may still be moved to its centre just after it appears."""
        places = []

        def at_rest():
            w = self.top_level(name_pattern)
            places.append(w.geometry if w and w.mapped else None)
            return len(places) > 3 and places[-1] and places[-1] == places[-4] and w

        return wait_until(at_rest, timeout, "%s at rest" % name_pattern, interval=0.1)

    def panel(self):
        """The panel: titled "Murel", or the volume number in hidden mode."""
        return self.top_level(r"Murel|-?\d+")

    def panel_shown(self):
        """The panel's window when it is mapped, else None."""
        w = self.panel()
        return w if w is not None and w.mapped else None

    def indicator(self):
        return self.top_level(r"VolumeView")

    def popup_menu(self):
        """The shown popup menu: a mapped top-level window of the program
        other than the panel, the indicator and the settings dialog."""
        for w in self.windows():
            named = re.fullmatch(r"Murel|-?\d+|VolumeView|設定", w.name or "")
            if w.mapped and not named and w.width > 8 and w.height > 8:
                return w
        return None

    def tray_icons(self, pid=None):
        """Icons docked in the tray host (of one copy of the program if pid)."""
        tree = self.tree()
        hosts = [w for w in tree if w.klass == '"panel" "trayer"']
        icons = []
        for w in tree:
            p = w.parent
            while p is not None and p not in hosts:
                p = p.parent
            if p is not None and w.klass and "trayer" not in w.klass:
                icons.append(w)
        if pid is not None:
            own = set(int(i) for i in self.run("xdotool", "search", "--pid", str(pid),
                                                check=False).split())
            icons = [w for w in icons if w.id in own]
        return icons

    def tray_icon_centre(self):
        """The middle of the program's one icon in the tray host."""
        icons = self.tray_icons()
        if len(icons) != 1:
            raise AssertionError("tray icons: %r" % icons)
        return icons[0].x + icons[0].width // 2, icons[0].y + icons[0].height // 2

    def screenshot(self):
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        return Image(done.stdout)

    # --- sound -----------------------------------------------------------

    def volumes(self):
        """Per-channel volume of the default sink in percent, as pactl shows it."""
        out = self.run("pactl", "get-sink-volume", "@DEFAULT_SINK@")
        return [int(p) for p in re.findall(r"/\s*(\d+)%", out.splitlines()[0])]

    def volume(self):
        return max(self.volumes())

    def set_volume(self, percent):
        self.run("pactl", "set-sink-volume", "@DEFAULT_SINK@", "%d%%" % percent)

    def muted(self):
        return self.run("pactl", "get-sink-mute", "@DEFAULT_SINK@").split()[-1] == "yes"

    def set_mute(self, on):
        self.run("pactl", "set-sink-mute", "@DEFAULT_SINK@", "1" if on else "0")

    # --- configuration ---------------------------------------------------

    def read_ini(self):
        with open(self.ini_path, encoding="utf-8") as f:
            return f.read()

    def read_ini_pairs(self):
        return parse_ini(self.read_ini())


# Places on the built-in panel, from its top-left pixel.
PANEL_METER_Y = 36 + 16           # the meter's middle row
PANEL_BACKGROUND = (120, 74)      # below the meter, above the bottom frame
PANEL_CHECKBOX = (188, 15)


class DeskTest(unittest.TestCase):
    """A test case whose desk is closed whatever the outcome."""

    def wait_volume(self, desk, percent, what):
        wait_until(lambda: desk.volume() == percent, 5,
                   lambda: "%s: volume %d%% (it is %d%%)" % (what, percent, desk.volume()))

    def check_meter_and_wheel(self, desk, left, top):
        """The open built-in panel at (left, top): the meter and its end
        pieces set the volume, the wheel steps it by 10 from there."""
        for x, percent, what in ((152, 50, "meter at x = 152"),
                                 (65, 0, "left end piece"),
                                 (240, 100, "right end piece"),
                                 (72 + 40, 25, "meter at a quarter")):
            desk.mousemove(left + x, top + PANEL_METER_Y)
            self.wait_volume(desk, percent, what)
        # The wheel steps from the current volume; the cursor leaves the meter
        # first, or the next tick would set the meter's value again.
        desk.mousemove(left + PANEL_BACKGROUND[0], top + PANEL_BACKGROUND[1])
        desk.wheel(1)
        self.wait_volume(desk, 35, "one notch up")
        desk.wheel(-1)
        self.wait_volume(desk, 25, "one notch down")

    def check_wheel_over_icon(self, desk, turn):
        """turn(notches) turns the wheel over the tray icon: it steps the
        volume by 10 a notch as the panel's wheel does; raising never lowers
        a volume above 100."""
        desk.set_volume(50)
        self.wait_volume(desk, 50, "the volume set from outside")
        turn(1)
        self.wait_volume(desk, 60, "one notch up")
        turn(-2)
        self.wait_volume(desk, 40, "two notches down")
        # Up leaves 150 % where it is (down from 100 would give 90), down
        # steps from there.
        desk.set_volume(150)
        self.wait_volume(desk, 150, "the volume raised from outside")
        turn(1)
        turn(-1)
        self.wait_volume(desk, 140, "one notch up, then one down, from 150%")

    def desk(self, ini=None, launch=True, without=(), size=None, dbus=False, tray=None,
             a11y=False):
        """without: X server extensions to leave out, e.g. ("RECORD",);
        size: the X screen's (width, height) instead of SCREEN; dbus: a
        session bus; tray: the tray host (trayer, xfce, lxqt or none); a11y:
        a session bus and the accessibility bus, for reading widgets."""
        desk = Desk(ini, without=without, size=size, dbus=dbus, tray=tray, a11y=a11y)
        self.addCleanup(desk.close)
        if launch:
            desk.launch()
        return desk

    def assertPanelAt(self, desk, geometry, timeout=5):
        try:
            wait_until(lambda: (w := desk.panel_shown()) and w.geometry == geometry,
                       timeout, "the panel at %s" % (geometry,))
        except Timeout:
            self.fail("panel is %r, expected shown at %s" % (desk.panel(), geometry))
