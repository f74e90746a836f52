"""Murel's extension on headless gnome-shell (43 or 48; scripts/session.sh --gnome),
one shell for the whole module: first the extension alone against a
stand-in for Murel's side of the contract (fake_murel.py), then Murel
itself, where this build has its GNOME backend. The pointer and keys come
from the tests' input extension, pixels from the shell's screenshots, the
volume from the session's own sound server."""

import itertools
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from gnome_desk import (ALT, APPINDICATOR, CONTROL, KEY_CONTROL_L, MUREL_NAME, SIZE, CallError,
                        FakeMurel, GnomeDesk, SharedDesk, built_extensions, differs, end_murel,
                        missing)
from murel_e2e import PANEL_BACKGROUND, PANEL_CHECKBOX, PANEL_METER_Y, DeskTest, ini_text, \
    wait_until

PANEL = (256, 78)
WATCHER = "org.kde.StatusNotifierWatcher"
ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
MUREL_UUID = "murel@murel.org"
SHELL_NAME = "org.murel.Shell"
RED, GREEN = (255, 0, 0), (0, 255, 0)
# A menu item's check mark as the input extension reads it: GNOME 43 and 44
# draw it as a label, GNOME 48 as an icon.
CHECK_MARKS = ("\u2713", "icon:ornament-check-symbolic")


def checked(texts):
    return any(mark in texts for mark in CHECK_MARKS)


def labels(texts):
    """The texts without check marks and icons."""
    return [t for t in texts if t not in CHECK_MARKS and not t.startswith("icon:")]

shared_desk = SharedDesk()
tearDownModule = shared_desk.close


def push_into_top_left(desk):
    """Moves the pointer the way a mouse does, hard into the top-left
    corner: the hot corner's pressure barrier counts only such motion."""
    desk.mousemove(40, 40)
    for _ in range(12):
        desk.mousemove_relative(-30, -30)
        time.sleep(0.02)


def settled(desk, name):
    """find(name) once the actor is shown and its place has held for 0.2 s:
    the top bar lays a new button out over a few frames."""
    places = []

    def resting():
        found = desk.find(name)
        places.append(found[1] if found[0] else None)
        return len(places) > 2 and places[-1] and places[-1] == places[-3] and found
    return wait_until(resting, 5, "%s at rest" % name, interval=0.1)


def hide_overview(desk):
    desk.input("HideOverview")
    wait_until(lambda: not desk.overview_visible(), 5, "the overview to close")


@unittest.skipIf(missing(), missing())
class GnomeTest(DeskTest):
    @classmethod
    def setUpClass(cls):
        cls.gdesk = shared_desk()

    def setUp(self):
        self.desk = self.gdesk
        self.desk.mousemove(960, 600)

    def fake(self, foreign=False):
        fake = FakeMurel(self.desk, foreign=foreign)
        self.addCleanup(fake.close)
        self.addCleanup(self.leave_corner)
        return fake

    def leave_corner(self):
        """Takes the pointer off the corner while Murel's side still holds
        it: the virtual pointer's jump off the corner once GNOME's hot
        corner is back would count as pressure on its barrier and open
        Activities under the next test."""
        self.desk.mousemove(960, 600)

    def gone(self, name):
        return not self.desk.shown(name)

    def assertColour(self, box, colour, what):
        """Most of box (stage pixels) shows colour."""
        def painted():
            image = self.desk.screenshot(box)
            points = [(x, y) for y in range(0, box[3], 4) for x in range(0, box[2], 4)]
            return sum(image.pixel(x, y) == colour for x, y in points) > len(points) * 4 // 5
        wait_until(painted, 5, what)


class ExtensionTest(GnomeTest):
    """The extension against a stand-in for Murel."""

    def test_only_the_owner_of_murels_name_is_answered_and_signalled(self):
        foreign = self.fake(foreign=True)
        murel = self.fake()
        for method, signature, args in (("GetPointer", None, ()),
                                        ("SetHotSpot", "(bii)", (True, 0, 0)),
                                        ("WatchPointer", "(uu)", (1, 0))):
            with self.assertRaises(CallError, msg=method) as refused:
                foreign.call(method, signature, *args)
            self.assertEqual(refused.exception.name, ACCESS_DENIED, method)
        with self.assertRaises(CallError):
            foreign.call("Get", "(ss)", "org.murel.Shell1", "Version",
                         iface="org.freedesktop.DBus.Properties")
        self.assertEqual(murel.call("Get", "(ss)", "org.murel.Shell1", "Version",
                                    iface="org.freedesktop.DBus.Properties"), [1])
        self.assertFalse(self.desk.shown("murel-sensor"), "the foreign call armed a sensor")

        # The owner's signals reach the owner alone.
        murel.call("SetHotSpot", "(bii)", True, 0, 0)
        self.desk.mousemove(0, 0)
        murel.signal("HotSpotEntered")
        # The answer to a call of the foreign one's own comes after any signal
        # the shell sent it before.
        with self.assertRaises(CallError):
            foreign.call("GetPointer")
        self.assertEqual([m for m in list(foreign.lines.queue) if "signal" in m], [])

        # Malformed pictures and unknown surfaces are refused, not drawn.
        for args in ((0, 10, 10, 40, [0] * 8), (0, 10, 10, 8, [0] * 400), (7, 1, 1, 4, [0] * 4)):
            with self.assertRaises(CallError, msg=args) as refused:
                murel.call("Draw", "(uiiiay)", *args)
            self.assertEqual(refused.exception.name, "org.freedesktop.DBus.Error.InvalidArgs")

    def test_surfaces_show_above_the_top_bar_and_send_the_pointer_back(self):
        murel = self.fake()
        left = SIZE[0] - PANEL[0]
        murel.call("Place", "(uiiiib)", 0, 0, 0, PANEL[0], PANEL[1], True)
        murel.draw(0, PANEL[0], PANEL[1], RED + (255,))
        self.assertColour((0, 0) + PANEL, RED, "the panel drawn red over the top bar at 0,0")
        murel.call("Place", "(uiiiib)", 0, left, 0, PANEL[0], PANEL[1], True)
        self.assertColour((left, 0) + PANEL, RED, "the panel drawn at the top-right")
        # Not reactive: the indicator lets the pointer through.
        murel.call("Place", "(uiiiib)", 1, 900, 500, 32, 18, False)
        murel.draw(1, 32, 18, GREEN + (255,))
        self.assertColour((900, 500, 32, 18), GREEN, "the indicator drawn")

        self.desk.mousemove(910, 505)
        self.desk.mousemove(left + 152, PANEL_METER_Y)
        self.assertEqual(murel.signal("PointerEnter"), [0, 152.0, float(PANEL_METER_Y)])
        self.desk.mousemove(left + 100, 20)
        self.assertEqual(murel.expect(lambda m: m.get("signal") == "PointerMotion" and
                                      m["args"][1] == 100.0, "motion")["args"], [0, 100.0, 20.0])
        self.desk.click()
        self.assertEqual(murel.signal("PointerButton"), [0, 1, True])
        self.assertEqual(murel.signal("PointerButton"), [0, 1, False])
        self.desk.click(3)
        self.assertEqual(murel.signal("PointerButton"), [0, 3, True])
        self.desk.wheel(1)
        self.assertEqual(murel.signal("PointerWheel"), [0, 0, 120])
        self.desk.wheel(-1)
        self.assertEqual(murel.signal("PointerWheel"), [0, 0, -120])
        self.desk.mousemove(600, 400)
        self.assertEqual(murel.signal("PointerLeave"), [0])
        self.assertFalse([m for m in list(murel.lines.queue) if m.get("args", [None])[0] == 1],
                         "the indicator sent pointer events")

        murel.call("Place", "(uiiiib)", 0, left, 0, 0, 0, True)
        wait_until(lambda: self.gone("murel-surface-0"), 5, "the panel hidden by a zero size")

    def test_sensor_keeps_the_hot_corner_quiet_at_the_top_left_only(self):
        murel = self.fake()
        murel.call("SetHotSpot", "(bii)", True, 0, 0)
        push_into_top_left(self.desk)
        murel.signal("HotSpotEntered")
        time.sleep(0.5)
        self.assertFalse(self.desk.overview_visible(), "Activities opened at Murel's corner")

        # Moved to the top-right, the top-left is GNOME's again.
        murel.call("SetHotSpot", "(bii)", True, SIZE[0] - 1, 0)
        push_into_top_left(self.desk)
        wait_until(self.desk.overview_visible, 5, "Activities opened by its hot corner")
        hide_overview(self.desk)
        self.desk.mousemove(SIZE[0] - 1, 0)
        murel.signal("HotSpotEntered")

        # Back at the top-left, then the owner gone: given back again.
        murel.call("SetHotSpot", "(bii)", True, 0, 0)
        push_into_top_left(self.desk)
        time.sleep(0.5)
        self.assertFalse(self.desk.overview_visible(), "Activities opened at Murel's corner")
        murel.close()
        wait_until(lambda: self.gone("murel-sensor"), 5, "the sensor gone with its owner")
        push_into_top_left(self.desk)
        wait_until(self.desk.overview_visible, 5, "Activities opened once Murel is gone")
        hide_overview(self.desk)
        with open(os.path.join(self.desk.session, "gnome-shell.log"), encoding="utf-8") as f:
            self.assertEqual(f.read().count("Activities hot corner is kept from opening"), 1,
                             "logged once")

    def test_pointer_reports_while_the_modifiers_are_held_and_once_after(self):
        murel = self.fake()
        murel.call("WatchPointer", "(uu)", 2, CONTROL)
        self.desk.mousemove(500, 300)
        self.desk.mousemove(520, 300)
        self.desk.keydown(KEY_CONTROL_L)
        self.addCleanup(self.desk.keyup, KEY_CONTROL_L)
        # The keyboard and the pointer are two devices: the move once the
        # shell has Ctrl.
        wait_until(lambda: murel.call("GetPointer")[2] & CONTROL, 5, "Ctrl held in the shell")
        self.desk.mousemove(540, 310)
        x, y, modifiers = murel.expect(lambda m: m.get("signal") == "Pointer" and
                                       m["args"][0] == 540, "the pointer with Ctrl")["args"]
        self.assertEqual((x, y), (540, 310))
        self.assertTrue(modifiers & CONTROL)
        self.assertFalse(modifiers & ALT)
        self.desk.keyup(KEY_CONTROL_L)
        self.desk.mousemove(560, 320)
        x, y, modifiers = murel.signal("Pointer")
        self.assertEqual((x, y, modifiers & CONTROL), (560, 320, 0))
        self.desk.mousemove(580, 330)
        wait_until(lambda: murel.call("GetPointer")[:2] == [580, 330], 5, "the pointer at 580, 330")
        # Ctrl and a move again: its report follows any the move without
        # Ctrl caused.
        self.desk.keydown(KEY_CONTROL_L)
        wait_until(lambda: murel.call("GetPointer")[2] & CONTROL, 5, "Ctrl held again")
        self.desk.mousemove(590, 335)
        before, _ = murel.until(lambda m: m.get("signal") == "Pointer" and m["args"][0] == 590,
                                "the pointer with Ctrl again")
        self.assertEqual([m for m in before if m.get("signal") == "Pointer"
                          and not m["args"][2] & CONTROL], [], "reported without Ctrl")
        self.desk.keyup(KEY_CONTROL_L)

        murel.call("WatchPointer", "(uu)", 1, 0)
        self.desk.mousemove(600, 340)
        self.assertEqual(murel.signal("Pointer")[:2], [600, 340])
        murel.call("WatchPointer", "(uu)", 0, 0)
        self.desk.mousemove(620, 350)
        # A sensor at the next stop: its signal follows any the move caused.
        murel.call("SetHotSpot", "(bii)", True, 640, 360)
        self.desk.mousemove(640, 360)
        before, _ = murel.until(lambda m: m.get("signal") == "HotSpotEntered", "the sensor entered")
        self.assertEqual([m for m in before if m.get("signal") == "Pointer"], [])

    def test_owner_gone_takes_everything_and_a_new_owner_starts_afresh(self):
        first = self.fake()
        first.call("SetHotSpot", "(bii)", True, 0, 0)
        first.call("Place", "(uiiiib)", 0, 300, 300, 100, 50, True)
        first.draw(0, 100, 50, RED + (255,))
        first.call("WatchPointer", "(uu)", 1, 0)
        wait_until(lambda: self.desk.shown("murel-surface-0"), 5, "the surface shown")
        first.close()
        wait_until(lambda: self.gone("murel-surface-0") and self.gone("murel-sensor"), 5,
                   "the surface and the sensor gone with their owner")

        second = self.fake()
        self.assertFalse(self.desk.shown("murel-surface-0"))
        self.desk.mousemove(700, 500)
        # The sensor's signal follows any the move caused.
        second.call("SetHotSpot", "(bii)", True, 0, 0)
        self.desk.mousemove(0, 0)
        before, _ = second.until(lambda m: m.get("signal") == "HotSpotEntered",
                                 "signal HotSpotEntered")
        self.assertEqual([m for m in before if "signal" in m], [],
                         "the first owner's pointer watch went on")

    def test_without_a_tray_host_the_top_bar_shows_murels_menu(self):
        murel = self.fake()
        self.assertFalse(self.desk.shown("murel-tray"), "a button beside the tray host")
        self.desk.set_extension(APPINDICATOR, False)
        self.addCleanup(self.desk.set_extension, APPINDICATOR, True)
        wait_until(lambda: not self.desk.owner(WATCHER), 5, "the tray host gone")
        _, (x, y, w, h), _ = settled(self.desk, "murel-tray")
        self.desk.mousemove(x + w // 2, y + h // 2)
        # Either button opens the menu, as over Murel's tray icon.
        self.desk.click()
        wait_until(lambda: self.desk.shown("murel-tray-item-4"), 5, "the menu open")
        texts = self.desk.find("murel-tray-menu")[2]
        for text in ("常に表示", "設定", "Exit"):
            self.assertIn(text, texts)
        self.assertTrue(checked(texts), "no check mark in %r" % (texts,))
        _, (x, y, w, h), _ = settled(self.desk, "murel-tray-item-1")
        self.desk.mousemove(x + w // 2, y + h // 2)
        self.desk.click()
        self.assertEqual(murel.expect(lambda m: "event" in m, "the menu's event")["event"], 1)
        wait_until(lambda: not self.desk.shown("murel-tray-item-4"), 5, "the menu closed")
        _, (x, y, w, h), _ = self.desk.find("murel-tray")
        self.desk.mousemove(x + w // 2, y + h // 2)
        self.desk.click(3)
        wait_until(lambda: self.desk.shown("murel-tray-item-4"), 5, "the menu open again")
        wait_until(lambda: not checked(self.desk.find("murel-tray-menu")[2]), 5,
                   "the check mark gone")
        self.desk.keydown(0xff1b)
        self.desk.keyup(0xff1b)

        self.desk.set_extension(APPINDICATOR, True)
        wait_until(lambda: self.desk.owner(WATCHER), 5, "the tray host back")
        wait_until(lambda: self.gone("murel-tray"), 5, "Murel's button gone beside the host")


_murel_reason = []


class MurelTest(GnomeTest):
    """Murel itself on GNOME, through its extension."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not _murel_reason:
            _murel_reason.append(cls.gnome_backend_missing())
        if _murel_reason[0]:
            raise unittest.SkipTest(_murel_reason[0])

    @classmethod
    def gnome_backend_missing(cls):
        """Why this build of Murel cannot be tested on GNOME, or None."""
        desk = cls.gdesk
        wait_until(lambda: not desk.owner(MUREL_NAME), 5, "the stand-ins gone")
        proc = desk.launch(wait=False)
        try:
            wait_until(lambda: proc.poll() is not None or desk.owner_pid(MUREL_NAME) == proc.pid,
                       10, "murel to take its name")
            if proc.poll() is None:
                desk.wait_for_murel(proc)
        except AssertionError:
            if proc.poll() is None and not desk.owner(MUREL_NAME):
                return "this build of murel has no GNOME backend: it never took %s" % MUREL_NAME
            raise
        finally:
            if proc.poll() is None:
                proc.terminate()
                proc.wait(10)
        if proc.returncode != 0:
            raise AssertionError("murel ended with status %d on GNOME:\n%s"
                                 % (proc.returncode, desk.log(proc)))
        return None

    def murel(self, **keys):
        desk = self.desk
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(**keys))
        proc = desk.launch()
        self.addCleanup(self.stop, proc)
        self.addCleanup(self.leave_corner)
        return proc

    def stop(self, proc):
        return end_murel(self.desk, proc)

    def panel_shown_at(self, blank, box):
        return differs(self.desk.screenshot(box), blank, (0, 0, box[2], box[3]))

    def test_corner_opens_the_panel_above_the_top_bar_whose_meter_wheel_and_mute_work(self):
        desk = self.desk
        desk.set_volume(30)
        desk.set_mute(False)
        box = (0, 0) + PANEL
        blank = desk.screenshot(box)
        proc = self.murel()
        desk.mousemove(0, 0)
        wait_until(lambda: self.panel_shown_at(blank, box), 5, "the panel over the top bar")
        self.check_meter_and_wheel(desk, 0, 0)
        desk.mousemove(*PANEL_CHECKBOX)
        wait_until(desk.muted, 5, "mute on hover")
        # Off the check box until Murel's tick has seen it off.
        desk.move_and_settle(*PANEL_BACKGROUND, "the pointer on the background", proc=proc)
        desk.mousemove(*PANEL_CHECKBOX)
        wait_until(lambda: not desk.muted(), 5, "mute off on the next hover")
        desk.mousemove(600, 400)
        wait_until(lambda: self.gone("murel-surface-0"), 5, "the panel closed once left")

    def open_top_right(self):
        box = (SIZE[0] - PANEL[0], 0) + PANEL
        blank = self.desk.screenshot(box)
        self.murel(WindowPos=0)
        self.desk.mousemove(SIZE[0] - 1, 0)
        # At its final place before the pointer goes onto the meter: the
        # picture shows as soon as any of the panel is in the box.
        wait_until(lambda: self.desk.find("murel-surface-0")[:2] == (True, box), 5,
                   lambda: "the panel at %s (it is %s)" % (box, self.desk.find("murel-surface-0")))
        wait_until(lambda: self.panel_shown_at(blank, box), 5, "the panel at the top-right")

    def test_window_pos_0_opens_the_panel_at_the_top_right(self):
        self.open_top_right()

    def test_the_top_right_panels_meter_sets_the_volume(self):
        self.open_top_right()
        # At the top-right the meter stands towards the screen's centre, from
        # x = 25 (72 at the top-left), 160 pixels wide: its middle is at 105.
        self.desk.mousemove(SIZE[0] - PANEL[0] + 105, PANEL_METER_Y)
        self.wait_volume(self.desk, 50, "meter at x = 105 of the top-right panel")

    def test_ctrl_and_motion_over_another_window_set_the_volume_with_the_indicator(self):
        desk = self.desk
        client = subprocess.Popen(["weston-flower"], env=desk.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(client.wait, 5)
        self.addCleanup(client.terminate)
        window = wait_until(lambda: [w for w in desk.input("Windows")[0] if w[3] > 50], 10,
                            "the client's window")[0]
        _, x, y, w, h = window
        desk.set_volume(50)
        desk.set_mute(False)
        self.murel(HideMode=1, VolumeDistance=10)
        start = (x + w // 4, y + h // 2)
        desk.mousemove(*start)
        time.sleep(0.3)
        self.assertFalse(desk.shown("murel-surface-1"), "the indicator without Ctrl")
        desk.keydown(KEY_CONTROL_L)
        self.addCleanup(desk.keyup, KEY_CONTROL_L)
        # The shell reports the pointer only once it has Ctrl, from another
        # device: travel on until each effect shows.
        steps = itertools.count(1)

        def travel(effect):
            def moved():
                desk.mousemove(start[0] + min(3 * next(steps), w // 2), start[1])
                return effect()
            return moved
        wait_until(travel(lambda: desk.shown("murel-surface-1")), 5, "the indicator")
        wait_until(travel(lambda: desk.volume() > 50), 5,
                   lambda: "the volume raised by travel (it is %d %%)" % desk.volume())
        desk.keyup(KEY_CONTROL_L)
        desk.mousemove(start[0], start[1] + 10)
        wait_until(lambda: self.gone("murel-surface-1"), 5, "the indicator hidden")

    def test_activities_hot_corner_stays_shut_while_murel_runs_and_opens_after(self):
        proc = self.murel()
        push_into_top_left(self.desk)
        wait_until(lambda: self.desk.shown("murel-surface-0"), 5, "Murel's panel")
        time.sleep(0.3)
        self.assertFalse(self.desk.overview_visible(), "Activities opened at Murel's corner")
        self.assertEqual(self.stop(proc), 0)
        push_into_top_left(self.desk)
        wait_until(self.desk.overview_visible, 5, "Activities opened after Murel ended")
        hide_overview(self.desk)

    def test_murel_restarted_while_the_shell_runs_gets_its_corner_back(self):
        self.assertEqual(self.stop(self.murel()), 0)
        self.murel()
        self.desk.mousemove(0, 0)
        wait_until(lambda: self.desk.shown("murel-surface-0"), 5, "the panel after a restart")

    def test_without_a_tray_host_murels_menu_opens_from_the_top_bar(self):
        desk = self.desk
        desk.set_extension(APPINDICATOR, False)
        self.addCleanup(desk.set_extension, APPINDICATOR, True)
        wait_until(lambda: not desk.owner(WATCHER), 5, "the tray host gone")
        self.murel()
        _, (x, y, w, h), _ = settled(desk, "murel-tray")
        desk.mousemove(x + w // 2, y + h // 2)
        desk.click(3)
        wait_until(lambda: desk.shown("murel-tray-menu"), 5, "the menu open")
        texts = wait_until(lambda: (t := desk.find("murel-tray-menu")[2]) and "Exit" in t and t,
                           5, "the menu's items")
        # The labels as Murel gives them, their mnemonics shown as "(V)".
        self.assertEqual([t.split("(")[0] for t in labels(texts)],
                         ["常に表示", "設定", "Exit"])
        desk.keydown(0xff1b)
        desk.keyup(0xff1b)

    def test_without_its_extension_murel_says_which_form_is_installed_and_what_to_do(self):
        desk = self.desk
        form = "43 and 44" if int(shell_version(desk).split(".")[0]) < 45 else "45 to 48"
        desk.set_extension(MUREL_UUID, False)
        self.addCleanup(wait_until, lambda: desk.owner(SHELL_NAME), 5, "the extension back")
        self.addCleanup(desk.set_extension, MUREL_UUID, True)
        wait_until(lambda: not desk.owner(SHELL_NAME), 5, "the extension gone")
        proc = desk.launch(wait=False)
        self.addCleanup(self.stop, proc)
        said = wait_until(lambda: [line for line in desk.log(proc).splitlines()
                                   if "extension is not running" in line], 10, "the warning")
        self.assertIn("It is the one in %s/gnome-shell/extensions/murel@murel.org (the form for "
                      "GNOME Shell %s), installed but not enabled: enable it with `gnome-extensions "
                      "enable murel@murel.org` or the Enable button of Murel's notification, and "
                      "Murel takes it up at once." % (desk.env["XDG_DATA_HOME"], form), said[0])


def shell_version(desk):
    return desk.call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                     "Get", "(ss)", ("org.gnome.Shell.Extensions", "ShellVersion"))[0]


@unittest.skipIf(missing(), missing())
class OtherFormTest(DeskTest):
    """A copy of Murel built for the other GNOME: the folder's top is the
    form this shell cannot load, the right one in its forms/."""

    def test_the_shell_takes_it_as_out_of_date_and_murel_says_which_form_to_use(self):
        built = os.path.join(built_extensions(), MUREL_UUID)
        with open(os.path.join(built, "metadata.json"), encoding="utf-8") as f:
            ours = "43" if '"43"' in f.read() else "45"
        other = "45" if ours == "43" else "43"
        folder = tempfile.mkdtemp(prefix="murel-other-form-")
        self.addCleanup(shutil.rmtree, folder)
        shutil.copytree(os.path.join(built_extensions(), "murel-test-input@murel.org"),
                        os.path.join(folder, "murel-test-input@murel.org"))
        shutil.copytree(built, os.path.join(folder, MUREL_UUID))
        shutil.copytree(os.path.join(built, "forms", other), os.path.join(folder, MUREL_UUID),
                        dirs_exist_ok=True)
        desk = GnomeDesk(ini_text(), extensions=folder)
        self.addCleanup(desk.close)
        info = desk.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                         "GetExtensionInfo", "(s)", (MUREL_UUID,))[0]
        self.assertEqual(info["state"], 4, "not out of date: %r" % (info,))
        names = {"43": "GNOME Shell 43 and 44", "45": "GNOME Shell 45 to 48"}
        installed = os.path.join(desk.env["XDG_DATA_HOME"], "gnome-shell", "extensions", MUREL_UUID)
        proc = desk.launch(wait=False)
        said = wait_until(lambda: [line for line in desk.log(proc).splitlines()
                                   if "extension is not running" in line], 10, "the warning")
        self.assertIn("The one in %s is the form for %s, and this is GNOME Shell %s: replace the "
                      "files of %s with those of its forms/%s folder (the form for %s)"
                      % (installed, names[other], shell_version(desk), installed, ours,
                         names[ours]), said[0])
        proc.terminate()
        proc.wait(10)

