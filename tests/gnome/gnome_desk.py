"""Headless gnome-shell for the end-to-end harness (scripts/session.sh
--gnome): Murel's extension from the build folder beside the program, the
pointer and keys from the tests' input extension, screenshots from the
shell itself (this process owns org.gnome.Screenshot, which the shell asks
of whoever takes one), and a stand-in for Murel's side of the extension's
contract (fake_murel.py) for testing the extension alone.

One shell serves a whole module: it takes seconds to start."""

import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import murel_e2e
from murel_e2e import Desk, Image, wait_until

try:
    from gi.repository import Gio, GLib
except ImportError:  # the test is skipped with a reason instead
    Gio = GLib = None

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = (1920, 1080)
FAKE_MUREL = os.path.join(HERE, "fake_murel.py")
MUREL_NAME = "org.murel.Murel"
APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
# Clutter's modifier bits, as the extension reports them.
SHIFT, CONTROL, ALT = 1, 4, 8
KEY_CONTROL_L = 0xffe3


def missing():
    """Why the GNOME tests cannot run here, or None."""
    if not shutil.which("gnome-shell"):
        return "gnome-shell is not installed (scripts/install-deps.sh test installs it)"
    if Gio is None:
        return "python3-gi is not installed"
    return None


def built_extensions():
    """The build folder's gnome-shell/extensions: Murel's and the tests'."""
    return os.path.join(os.path.dirname(os.path.abspath(murel_e2e.PROGRAM)),
                        "gnome-shell", "extensions")


class GnomeDesk(Desk):
    """stand_in: the extension answers fake_murel.py (this Python) as well as
    the desk's copy of Murel."""

    def __init__(self, ini=None, tray=True, extensions=None, stand_in=True, stock=False):
        extensions = extensions or built_extensions()
        display = ("--gnome", "--gnome-extensions", extensions) + (("--gnome-stock",) if stock else ())
        self.bus = None
        super().__init__(ini, size=SIZE, display=display, tray=None if tray else "none")
        try:
            self.trust(self.program, *([sys.executable] if stand_in else []))
            self.bus = Gio.DBusConnection.new_for_address_sync(
                self.env["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            self.call_bus("RequestName", "(su)", ("org.gnome.Screenshot", 4))
        except Exception:
            self.close()
            raise

    def trust(self, *programs):
        """The programs the session's copy of Murel's extension answers (its
        metadata's list, read at each new caller): the build's list names
        build/murel, and the desk runs a copy."""
        path = os.path.join(self.env["XDG_DATA_HOME"], "gnome-shell", "extensions",
                            "murel@murel.org", "metadata.json")
        with open(path, encoding="utf-8") as f:
            metadata = json.load(f)
        metadata["murel-programs"] = [os.path.realpath(p) for p in programs]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(metadata, f)

    def close(self):
        if self.bus is not None:
            self.bus.close_sync(None)
            self.bus = None
        super().close()

    # --- D-Bus ---------------------------------------------------------

    def call(self, name, path, iface, method, signature=None, args=None, timeout=5000):
        value = self.bus.call_sync(name, path, iface, method,
                                   GLib.Variant(signature, args) if signature else None,
                                   None, Gio.DBusCallFlags.NONE, timeout, None)
        return value.unpack() if value is not None else ()

    def call_bus(self, method, signature=None, args=None):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         method, signature, args)

    def owner(self, name):
        try:
            return self.call_bus("GetNameOwner", "(s)", (name,))[0]
        except GLib.Error:
            return None

    def owner_pid(self, name):
        try:
            return self.call_bus("GetConnectionUnixProcessID", "(s)", (name,))[0]
        except GLib.Error:
            return None

    def input(self, method, signature=None, args=None):
        return self.call("org.murel.TestInput", "/org/murel/TestInput", "org.murel.TestInput",
                         method, signature, args)

    def find(self, name):
        """(shown, (x, y, width, height), texts) of the stage's actor name."""
        return self.input("Find", "(s)", (name,))

    def shown(self, name):
        return self.find(name)[0]

    def overview_visible(self):
        return self.input("OverviewVisible")[0]

    def set_extension(self, uuid, enabled):
        self.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                  "EnableExtension" if enabled else "DisableExtension", "(s)", (uuid,))

    # --- input -----------------------------------------------------------

    def pointer_place(self):
        return None

    def mousemove(self, x, y):
        self.input("MoveTo", "(dd)", (float(x), float(y)))

    def mousemove_relative(self, dx, dy):
        self.input("MoveBy", "(dd)", (float(dx), float(dy)))

    def mousedown(self, button=1):
        self.input("Button", "(ub)", (button, True))

    def mouseup(self, button=1):
        self.input("Button", "(ub)", (button, False))

    def mousedown_and_move(self, x, y, button=1):
        """Pressed, and moved at once, before the shell hands the press on."""
        self.input("PressAndMoveTo", "(udd)", (button, float(x), float(y)))

    def click(self, button=1):
        self.mousedown(button)
        self.mouseup(button)

    def wheel(self, notches):
        """Positive notches turn the wheel up, away from the user."""
        self.input("Wheel", "(i)", (notches,))

    def keydown(self, keyval):
        self.input("Key", "(ub)", (keyval, True))

    def keyup(self, keyval):
        self.input("Key", "(ub)", (keyval, False))

    # --- what is on screen ---------------------------------------------

    def screenshot(self, box=(0, 0) + SIZE):
        """The stage's pixels in box (x, y, width, height), as the shell
        draws them: top chrome included, the pointer not."""
        fd, path = tempfile.mkstemp(suffix=".png", dir=self.tmp)
        os.close(fd)
        try:
            ok, _ = self.call("org.gnome.Shell", "/org/gnome/Shell/Screenshot",
                              "org.gnome.Shell.Screenshot", "ScreenshotArea", "(iiiibs)",
                              tuple(box) + (False, path))
            if not ok:
                raise AssertionError("the shell took no screenshot of %s" % (box,))
            done = subprocess.run(["convert", "png:" + path, "-depth", "8", "ppm:-"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
            return Image(done.stdout)
        finally:
            os.unlink(path)

    # --- the program -------------------------------------------------------

    def launch(self, wait=True, env=None, **options):
        """Starts the program; with wait, until it owns its name and the
        extension shows its sensor, or its panel where it always shows."""
        proc = super().launch(wait=False, env=env, **options)
        if wait:
            self.wait_for_murel(proc)
        return proc

    def wait_for_murel(self, proc, timeout=15):
        def ready():
            if proc.poll() is not None:
                return True
            return self.owner(MUREL_NAME) and (self.shown("murel-sensor") or
                                               self.shown("murel-surface-0"))
        wait_until(ready, timeout, "murel to own its name and arm its corner")
        if proc.poll() is not None:
            raise AssertionError("murel ended with status %s:\n%s" % (proc.returncode,
                                                                     self.log(proc)))


class FakeMurel:
    """fake_murel.py in the desk's session: calls to the extension, and the
    signals, menu events and activations that come back, in order."""

    def __init__(self, desk, foreign=False):
        self.proc = subprocess.Popen([sys.executable, FAKE_MUREL] + (["--foreign"] if foreign else []),
                                     env=desk.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        self.lines = queue.Queue()
        self.replies = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.name = self.expect(lambda m: "ready" in m, "the stand-in's name")["ready"]

    def _read(self):
        for line in self.proc.stdout:
            message = json.loads(line)
            (self.replies if "reply" in message or "error" in message else self.lines).put(message)
        self.lines.put(None)

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()

    def send(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        try:
            return self.replies.get(timeout=10)
        except queue.Empty:
            raise AssertionError("no answer to %r" % (request,))

    def call(self, method, signature=None, *args, iface=None):
        """The reply's values; AssertionError with the D-Bus error's name."""
        request = dict(call=method, sig=signature, args=list(args))
        if iface:
            request["iface"] = iface
        answer = self.send(**request)
        if "error" in answer:
            raise CallError(answer["error"])
        return answer["reply"]

    def draw(self, surface, width, height, rgba):
        answer = self.send(draw=surface, width=width, height=height, rgba=list(rgba))
        if "error" in answer:
            raise CallError(answer["error"])

    def expect(self, predicate, what, timeout=5):
        """The first message that predicate accepts, skipping others."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                message = self.lines.get(timeout=max(left, 0))
            except queue.Empty:
                raise AssertionError("%s: not within %.1f s" % (what, timeout))
            if message is None:
                raise AssertionError("%s: the stand-in ended" % what)
            if predicate(message):
                return message

    def until(self, predicate, what, timeout=5):
        """The messages before the first that predicate accepts, and that one."""
        before = []
        message = self.expect(lambda m: predicate(m) or before.append(m), what, timeout)
        return before, message

    def signal(self, name, timeout=5):
        """The arguments of the next signal name."""
        return self.expect(lambda m: m.get("signal") == name, "signal %s" % name, timeout)["args"]


class SharedDesk:
    """One desk for a module's tests: made when the first test asks for it
    (calling this), closed with the module (tearDownModule = its close)."""

    def __init__(self, **options):
        self.options = options
        self.desk = None

    def __call__(self):
        if self.desk is None:
            self.desk = GnomeDesk(murel_e2e.ini_text(), **self.options)
        return self.desk

    def close(self):
        if self.desk is not None:
            self.desk.close()
            self.desk = None


def end_murel(desk, proc, name_released=True):
    """SIGTERM, as a session's end sends it; Murel's status once it has ended
    (and, with name_released, once Murel's bus name is free again)."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise AssertionError("murel did not end within 10 s of SIGTERM")
    if name_released:
        wait_until(lambda: not desk.owner(MUREL_NAME), 5, "murel's name released")
    return proc.returncode


class CallError(AssertionError):
    def __init__(self, name):
        super().__init__(name)
        self.name = name


def differs(image, blank, box):
    """True when image shows something other than blank over a fifth of box
    (x, y, width, height) relative to both images' origin."""
    x0, y0, w, h = box
    points = [(x, y) for y in range(y0, y0 + h, 3) for x in range(x0, x0 + w, 3)]
    changed = sum(image.pixel(x, y) != blank.pixel(x, y) for x, y in points)
    return changed > len(points) // 5
