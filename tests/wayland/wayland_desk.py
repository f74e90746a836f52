"""A private Wayland desktop for the end-to-end harness: headless sway (or
Weston), a virtual pointer of our own (MUREL_VPOINTER) in place of xdotool,
grim in place of import. The program tells when its corner pixel is armed
through its input log, which these desks turn on."""

import os
import subprocess

from murel_e2e import Desk, DeskTest, Image, wait_until

VPOINTER = os.environ.get("MUREL_VPOINTER")
SIZE = (1280, 800)
# Compositors that size their headless output themselves.
OUTPUT_SIZES = {"labwc": (1280, 720)}
# Those whose screen grim can read (wlr-screencopy).
SCREENCOPY = ("sway", "labwc")
LOG_RULES = "murel.input.debug=true"


class WaylandDesk(Desk):
    def __init__(self, ini=None, compositor="sway", bar=False, dbus=False, scale=1, tray=None,
                 xwayland=False):
        display = ("--wayland", compositor, "--scale", str(scale)) + (("--bar",) if bar else ())
        display += ("--xwayland",) if xwayland else ()
        self.scale = scale
        self.pointer = None
        self.layout = OUTPUT_SIZES.get(compositor, SIZE)
        super().__init__(ini, size=SIZE, dbus=dbus or compositor == "kwin", tray=tray,
                         display=display)
        self.env["QT_LOGGING_RULES"] = LOG_RULES

    def launch(self, wait=True, env=None, **options):
        proc = super().launch(wait=False, env=env, **options)
        if wait:
            self.wait_log(proc, "corner pixel at" if "AlwaysShow=1" not in self.read_ini_text()
                          else "panel surface at", "the corner armed or the panel shown")
        return proc

    def read_ini_text(self):
        return self.read_ini() if os.path.exists(self.ini_path) else ""

    def wait_log(self, proc, text, what, timeout=15):
        wait_until(lambda: proc.poll() is not None or text in self.log(proc), timeout, what)
        if proc.poll() is not None:
            raise AssertionError("murel ended with status %s:\n%s" % (proc.returncode, self.log(proc)))

    def close(self):
        if self.pointer is not None and self.pointer.poll() is None:
            self.pointer.stdin.close()
            self.pointer.wait(5)
        super().close()

    # --- input: the virtual pointer ------------------------------------

    def _pointer(self, command):
        if self.pointer is None:
            # The pointer moves in logical pixels, the output's size over its scale.
            self.pointer = subprocess.Popen([VPOINTER, str(self.layout[0] // self.scale),
                                             str(self.layout[1] // self.scale)], env=self.env,
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            text=True)
        self.pointer.stdin.write(command + "\n")
        self.pointer.stdin.flush()
        answer = self.pointer.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError("virtual pointer: %r answered %r" % (command, answer))

    def add_output_left(self):
        """A second output of the same size left of the first, which stays
        the first one announced: the layout becomes twice as wide."""
        self.swaymsg("create_output")
        self.swaymsg("output", "HEADLESS-2", "resolution", "%dx%d" % SIZE, "position", "0", "0")
        self.swaymsg("output", "HEADLESS-1", "position", str(SIZE[0]), "0")
        self.layout = (2 * SIZE[0], SIZE[1])
        if self.pointer is not None:  # its extent was the old layout's
            self.pointer.stdin.close()
            self.pointer.wait(5)
            self.pointer = None

    def pointer_place(self):
        return None

    def mousemove(self, x, y):
        self._pointer("move %d %d" % (x, y))

    def mousedown(self):
        self._pointer("down")

    def mouseup(self):
        self._pointer("up")

    def click(self, button=1):
        self._pointer("click %d" % button)

    def key(self, name):
        """Types the key name (an xkb keysym name) through a virtual keyboard.
        The headless seat has a keyboard only while one is made: the pause
        lets the program take it up before the key comes."""
        self.run("wtype", "-s", "400", "-k", name)

    def wheel(self, notches):
        """Positive notches turn the wheel up, away from the user."""
        self._pointer("wheel %d" % -notches)

    # --- what is on screen ---------------------------------------------

    def screenshot(self):
        done = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
        return Image(done.stdout)

    def swaymsg(self, *args):
        return self.run("swaymsg", *args)


def differs(image, blank, box):
    """True when image shows something other than blank over a fifth of box
    (x, y, width, height): sway draws the cursor into its screenshots,
    and much of the panel is as black as a full-screen window may be."""
    x0, y0, w, h = box
    points = [(x, y) for y in range(y0, y0 + h, 3) for x in range(x0, x0 + w, 3)]
    changed = sum(image.pixel(x, y) != blank.pixel(x, y) for x, y in points)
    return changed > len(points) // 5


class WaylandTest(DeskTest):
    def wayland_desk(self, ini=None, launch=True, **options):
        if not VPOINTER:
            self.skipTest("MUREL_VPOINTER names no virtual-pointer helper")
        desk = WaylandDesk(ini, **options)
        self.addCleanup(desk.close)
        if options.get("compositor", "sway") in SCREENCOPY:
            # The screen as it is without the program, to tell its surfaces by.
            desk.mousemove(100, 100)
            desk.blank = desk.screenshot()
        if launch:
            desk.launch()
        return desk

    def panel_at(self, desk, box):
        """box in logical pixels; screenshots are in the output's own."""
        return differs(desk.screenshot(), desk.blank, tuple(v * desk.scale for v in box))

    def assertPanelShownAt(self, desk, box, timeout=5):
        wait_until(lambda: self.panel_at(desk, box), timeout, "the panel drawn at %s" % (box,))
