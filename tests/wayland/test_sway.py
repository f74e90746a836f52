"""The corner, the panel and the tray on headless sway, through layer
surfaces: the pointer is a virtual one, pixels come from grim, the volume
from the session's own sound server."""

import os
import subprocess
import sys
import time

from murel_e2e import PANEL_BACKGROUND, PANEL_CHECKBOX, PANEL_METER_Y, ini_text, wait_until
from wayland_desk import SIZE, WaylandTest

PANEL = (256, 78)
BACKGROUND = PANEL_BACKGROUND
CHECKBOX = PANEL_CHECKBOX
# Slack for the poll and the tick: the panel may open one tick early.
TICK = 0.02


def at(origin, point):
    return origin[0] + point[0], origin[1] + point[1]


class SwayCornerTest(WaylandTest):
    def test_corner_opens_after_show_count_sets_the_volume_and_closes_after_hide_count(self):
        desk = self.wayland_desk(ini_text(ShowCount=600, HideCount=600))
        desk.set_volume(30)
        desk.set_mute(False)
        desk.mousemove(1, 0)
        time.sleep(0.8)
        self.assertFalse(self.panel_at(desk, (0, 0) + PANEL), "(1, 0) is beside the hot spot")

        start = time.monotonic()
        desk.mousemove(0, 0)
        self.assertPanelShownAt(desk, (0, 0) + PANEL)
        self.assertGreaterEqual(time.monotonic() - start, 0.6 - TICK, "opened before ShowCount")

        self.check_meter_and_wheel(desk, 0, 0)

        desk.mousemove(*CHECKBOX)
        wait_until(desk.muted, 5, "mute on hover")
        desk.mousemove(*BACKGROUND)
        desk.mousemove(*CHECKBOX)
        wait_until(lambda: not desk.muted(), 5, "mute off on the next hover")

        desk.move_and_settle(PANEL[0] - 1, PANEL[1] - 1, "the pointer on the panel's last pixel")
        self.assertTrue(self.panel_at(desk, (0, 0) + PANEL), "closed with the cursor inside")
        start = time.monotonic()
        desk.mousemove(600, 400)
        wait_until(lambda: not self.panel_at(desk, (0, 0) + PANEL), 5, "the panel to close")
        self.assertGreaterEqual(time.monotonic() - start, 0.6 - TICK, "closed before HideCount")

    def test_panel_at_twice_the_scale_maps_the_meter_as_at_once(self):
        desk = self.wayland_desk(scale=2)
        desk.mousemove(0, 0)
        self.assertPanelShownAt(desk, (0, 0) + PANEL)
        for x, percent in ((152, 50), (72 + 40, 25)):
            desk.mousemove(x, PANEL_METER_Y)
            self.wait_volume(desk, percent, "meter at x = %d at 2x" % x)
        # Drawn at the output's resolution without smoothing: each of the
        # frame's one-pixel columns is two of the output's, sharp.
        row = [desk.screenshot().pixel(x, 60) for x in range(4)]
        self.assertEqual((row[0], row[2]), (row[1], row[3]), row)
        self.assertNotEqual(row[1], row[2], row)

    def test_second_output_on_the_left_leaves_the_corner_on_the_first(self):
        desk = self.wayland_desk(launch=False)
        desk.add_output_left()
        desk.mousemove(SIZE[0] + 600, 400)
        desk.blank = desk.screenshot()
        desk.launch()
        desk.mousemove(0, 0)
        time.sleep(0.5)
        self.assertFalse(self.panel_at(desk, (0, 0) + PANEL), "opened on the second output")
        desk.mousemove(SIZE[0], 0)
        self.assertPanelShownAt(desk, (SIZE[0], 0) + PANEL)
        desk.mousemove(SIZE[0] + 152, PANEL_METER_Y)
        self.wait_volume(desk, 50, "meter at x = 152 of the panel on the first output")

    def test_window_pos_0_opens_top_right(self):
        desk = self.wayland_desk(ini_text(WindowPos=0))
        desk.mousemove(0, 0)
        time.sleep(0.5)
        self.assertFalse(self.panel_at(desk, (0, 0) + PANEL), "the top-left pixel opened it")
        desk.mousemove(SIZE[0] - 1, 0)
        self.assertPanelShownAt(desk, (SIZE[0] - PANEL[0], 0) + PANEL)

    def test_exit_button_ends_the_program(self):
        desk = self.wayland_desk()
        desk.mousemove(0, 0)
        self.assertPanelShownAt(desk, (0, 0) + PANEL)
        desk.mousemove(8 + 6, 56 + 6)
        desk.click()
        self.assertEqual(desk.proc.wait(10), 0)
        # No XEmbed icon is made on Wayland: Qt's would warn that it cannot
        # watch for a tray.
        self.assertNotIn("QObject::connect", desk.log())

    def test_always_show_at_saved_place_dragged_with_snapping(self):
        desk = self.wayland_desk(ini_text(AlwaysShow=1, Left=300, Top=200))
        self.assertPanelShownAt(desk, (300, 200) + PANEL)
        desk.mousemove(*at((300, 200), BACKGROUND))
        desk.mousedown()
        # 200 right and 100 down, then to 10 px from the left edge: it snaps.
        for dx, dy in ((100, 50), (200, 100), (-290, 100)):
            desk.mousemove(*at((300 + dx, 200 + dy), BACKGROUND))
        desk.mouseup()
        self.assertPanelShownAt(desk, (0, 300) + PANEL)
        desk.mousemove(900, 700)
        self.assertEqual(desk.stop_program(), 0)
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["AlwaysShow"], ini["Left"], ini["Top"]), ("1", "0", "300"))

    def test_always_show_off_the_output_at_twice_the_scale_comes_wholly_onto_it(self):
        # 1280 x 800 at twice the scale: 640 x 400 logical pixels.
        desk = self.wayland_desk(ini_text(AlwaysShow=1, Left=1800, Top=1069), scale=2)
        self.assertPanelShownAt(desk, (384, 322) + PANEL)
        # Dragged half past the right edge, then let go: back on the output.
        desk.mousemove(*at((384, 322), BACKGROUND))
        desk.mousedown()
        desk.mousemove(*at((434, 272), BACKGROUND))
        desk.mousemove(*at((484, 222), BACKGROUND))
        desk.mouseup()
        self.assertPanelShownAt(desk, (384, 222) + PANEL)
        desk.mousemove(100, 100)
        self.assertEqual(desk.stop_program(), 0)
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["Left"], ini["Top"]), ("384", "222"))

    def test_the_compositor_killed_leaves_the_runs_changes_in_the_file(self):
        desk = self.wayland_desk(ini_text(AlwaysShow=1, Left=300, Top=200, ShowCount=300))
        self.assertPanelShownAt(desk, (300, 200) + PANEL)
        desk.mousemove(*at((300, 200), BACKGROUND))
        desk.mousedown()
        for dx, dy in ((100, 50), (200, 100)):
            desk.mousemove(*at((300 + dx, 200 + dy), BACKGROUND))
        desk.mouseup()
        self.assertPanelShownAt(desk, (500, 300) + PANEL)
        desk.kill_display()
        # Its own status, not the one each version of Qt would choose.
        self.assertEqual(desk.proc.wait(10), 3)
        self.assertIn("The Wayland connection broke", desk.log())
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["AlwaysShow"], ini["Left"], ini["Top"], ini["ShowCount"]),
                         ("1", "500", "300", "300"))

    def screen_at_rest(self, desk):
        """The screen once two screenshots in a row are the same."""
        last = None

        def held():
            nonlocal last
            image = desk.screenshot()
            held, last = last is not None and image.data == last.data, image
            return image if held else None
        return wait_until(held, 5, "the screen at rest", interval=0.1)

    def test_top_bar_and_fullscreen_window_leave_the_corner_free(self):
        desk = self.wayland_desk(bar=True)
        client = subprocess.Popen(["weston-flower"], env=desk.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: "weston.flower" in desk.swaymsg("-t", "get_tree"), 5,
                       "the client window")
            desk.swaymsg("fullscreen", "enable")
            desk.mousemove(600, 400)
            desk.blank = self.screen_at_rest(desk)
            desk.mousemove(0, 0)
            self.assertPanelShownAt(desk, (0, 0) + PANEL)
        finally:
            client.terminate()
            client.wait(5)


# The kernel's (type, code) of the keys and axes played to the program.
CTRL, M, X, Y = (1, 29), (1, 50), (2, 0), (2, 1)


def indicator_box(left, scale):
    """The indicator (32 x 18) centred on the first output, its bottom an
    eighth of the height above the output's, in logical pixels."""
    width, height = SIZE[0] // scale, SIZE[1] // scale
    bottom = height - 1 - height // 8
    return (left + width // 2 - 16, bottom + 1 - 18, 32, 18)


class SwayHiddenModeTest(WaylandTest):
    INDICATOR = indicator_box(0, 1)

    def replaying(self, desk):
        """The program reading devices replayed from the test, and a
        function that plays kernel events (type, code, value) to it."""
        proc = desk.launch(args=["--replay-input", "-"], stdin=subprocess.PIPE)
        self.addCleanup(proc.stdin.close)
        desk.wait_asleep(0, None, "the start over")

        def events(*lines):
            for event in lines:
                proc.stdin.write(b"- [0, 0, %d, %d, %d]\n" % event)
            proc.stdin.flush()
        return events

    def settled(self, desk, events, *lines):
        """Plays the events and waits until the program's tick has taken
        them in and fallen asleep."""
        mark = desk.log_mark()
        events(*lines)
        desk.wait_asleep(mark, None, "the events %s taken in" % (lines,))

    def test_replayed_devices_drive_hidden_mode_with_the_indicator_at_its_place(self):
        desk = self.wayland_desk(ini_text(HideMode=1), launch=False)
        desk.set_volume(50)
        desk.set_mute(False)
        events = self.replaying(desk)
        # Travel without Ctrl wakes no tick, so no line tells it was read.
        events(X + (40,))
        time.sleep(0.3)
        self.assertFalse(self.panel_at(desk, self.INDICATOR), "shown without Ctrl")

        events(CTRL + (1,))
        wait_until(lambda: self.panel_at(desk, self.INDICATOR), 5, "the indicator at its place")
        events(X + (13,), X + (12,))
        self.wait_volume(desk, 52, "25 px to the right")
        self.settled(desk, events, Y + (60,))
        self.assertEqual(desk.volume(), 52, "moved on the other axis")
        # Held across ticks, as a finger does.
        events(M + (1,))
        wait_until(desk.muted, 5, "mute from M")
        events(M + (0,))

        events(CTRL + (0,))
        wait_until(lambda: not self.panel_at(desk, self.INDICATOR), 5, "the indicator hidden")
        events(X + (30,))
        time.sleep(0.3)
        self.assertEqual(desk.volume(), 52, "moved after Ctrl was let go")

    def test_indicator_on_the_first_output_at_twice_the_scale_and_beside_a_second(self):
        for scale, second_on_the_left in ((2, False), (1, True)):
            with self.subTest(scale=scale, second_on_the_left=second_on_the_left):
                desk = self.wayland_desk(ini_text(HideMode=1), launch=False, scale=scale)
                left = 0
                if second_on_the_left:
                    desk.add_output_left()
                    desk.blank = desk.screenshot()
                    left = SIZE[0]
                box = indicator_box(left, scale)
                events = self.replaying(desk)
                events(CTRL + (1,))
                wait_until(lambda: self.panel_at(desk, box), 5, "the indicator at %s" % (box,))
                events(CTRL + (0,))
                wait_until(lambda: not self.panel_at(desk, box), 5, "the indicator hidden")

    def test_a_fifo_recording_holds_up_nothing_and_plays_once_written(self):
        desk = self.wayland_desk(ini_text(HideMode=1), launch=False)
        fifo = os.path.join(desk.tmp, "recording")
        os.mkfifo(fifo)
        proc = desk.launch(args=["--replay-input", fifo])
        self.assertIn("replaying input from %s, a pipe" % fifo, desk.log(proc))
        with open(fifo, "wb") as writer:
            writer.write(b"- [0, 0, %d, %d, 1]\n" % CTRL)
            writer.flush()
            wait_until(lambda: self.panel_at(desk, self.INDICATOR), 5, "the indicator at its place")

    def test_without_readable_devices_the_user_learns_why_and_how(self):
        desk = self.wayland_desk(ini_text(HideMode=1), launch=False)
        proc = desk.launch()
        desk.wait_log(proc, "--read-input-devices", "the hint how to let hidden mode see")
        proc.terminate()
        self.assertEqual(proc.wait(10), 0)

        # No devices here (nor udev): the reason is given, once, and not the
        # hint to ask for what was asked for; the rest goes on.
        proc = desk.launch(args=["--read-input-devices"])
        desk.wait_log(proc, "Hidden mode", "why the devices cannot be read")
        desk.wait_asleep(0, None, "the start over", proc=proc)
        self.assertEqual(desk.log(proc).count("Hidden mode"), 1, desk.log(proc))
        self.assertNotIn("started with --read-input-devices", desk.log(proc))
        self.assertIsNone(proc.poll())
        desk.mousemove(0, 0)
        self.assertPanelShownAt(desk, (0, 0) + PANEL)


class SwayTrayTest(WaylandTest):
    HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notifier_host.py")

    def test_host_that_starts_late_gets_the_item_and_its_menu_exits(self):
        desk = self.wayland_desk(dbus=True)
        desk.wait_asleep(0, None, "the start over")
        host = subprocess.run([sys.executable, self.HOST, "--exit"], env=desk.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(host.returncode, 0, host.stdout + host.stderr)
        self.assertEqual(desk.proc.wait(10), 0)
        self.assertNotIn("QObject::connect", desk.log())
