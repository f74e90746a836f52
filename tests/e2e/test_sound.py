"""The sound server under the running program: the default output as it is
switched, removed and plugged, a volume above 100 %, and what start-up and
re-laying the panel leave alone. In hidden mode the panel's window title is
the volume it shows, so that is read there."""

import re
import subprocess
import threading
import time

from murel_e2e import DeskTest, ini_text, wait_until

LEFT, TOP = 300, 200
METER_Y = TOP + 36 + 16
BACKGROUND = (LEFT + 120, TOP + 74)
MAX_PIECE = (LEFT + 240, METER_Y)
# The settings dialog's corner buttons, client pixels.
TOP_LEFT, TOP_RIGHT = (202, 79), (202, 101)


class SoundTest(DeskTest):
    def open_panel(self, **keys):
        desk = self.desk(ini_text(HideMode=1, AlwaysShow=1, Left=LEFT, Top=TOP, **keys))
        self.assertPanelAt(desk, (LEFT, TOP, 256, 78))
        desk.mousemove(*BACKGROUND)
        return desk

    def title(self, desk):
        panel = desk.top_level(r"-?\d+")
        return panel.name if panel else None

    def wait_title(self, desk, text, what):
        wait_until(lambda: self.title(desk) == text, 5,
                   lambda: "%s: the panel shows %r, expected %r" % (what, self.title(desk), text))

    def add_sink(self, desk, name, percent):
        # Always processed: PipeWire 1.4 ignores the volume of a sink that
        # has never run.
        module = desk.run("pactl", "load-module", "module-null-sink", "sink_name=" + name,
                          "sink_properties='device.description=%s node.always-process=true'"
                          % name).strip()
        wait_until(lambda: name in desk.run("pactl", "list", "short", "sinks"), 5, "the sink " + name)
        desk.run("pactl", "set-sink-volume", name, "%d%%" % percent)
        return module

    def sink_volume(self, desk, sink):
        out = desk.run("pactl", "get-sink-volume", sink)
        return max(int(p) for p in re.findall(r"/\s*(\d+)%", out.splitlines()[0]))

    def wait_sink(self, desk, sink, percent, what):
        wait_until(lambda: self.sink_volume(desk, sink) == percent, 5,
                   lambda: "%s: %s at %d%%, expected %d%%"
                   % (what, sink, self.sink_volume(desk, sink), percent))

    def set_by_meter(self, desk, percent):
        desk.mousemove(LEFT + 72 + percent * 160 // 100, METER_Y)

    def test_the_panel_follows_the_default_output(self):
        desk = self.open_panel()
        desk.set_volume(30)
        self.wait_title(desk, "30", "start")

        # Switched while the panel is open: shown, and only the new one is set.
        module = self.add_sink(desk, "second", 70)
        desk.run("pactl", "set-default-sink", "second")
        self.wait_title(desk, "70", "switched to the second output")
        self.set_by_meter(desk, 50)
        self.wait_sink(desk, "second", 50, "the meter after the switch")
        self.assertEqual(self.sink_volume(desk, "murel_null"), 30, "the old output was set")

        # Removed: the server's fallback is followed.
        desk.mousemove(*BACKGROUND)
        desk.run("pactl", "unload-module", module)
        self.wait_title(desk, "30", "the default output removed")
        self.set_by_meter(desk, 25)
        self.wait_sink(desk, "murel_null", 25, "the meter on the fallback")

        # Plugged and made default.
        desk.mousemove(*BACKGROUND)
        self.add_sink(desk, "third", 40)
        desk.run("pactl", "set-default-sink", "third")
        self.wait_title(desk, "40", "a new output made default")
        self.set_by_meter(desk, 75)
        self.wait_sink(desk, "third", 75, "the meter on the new output")
        self.assertEqual(self.sink_volume(desk, "murel_null"), 25)

    def assertStaysAfter(self, desk, move, percent, what):
        """After move(), once the program has taken it in and its tick has
        fallen asleep, the volume is still percent."""
        mark = desk.log_mark()
        move()
        desk.wait_asleep(mark, desk.cursor(), what)
        self.assertEqual(self.sink_volume(desk, "@DEFAULT_SINK@"), percent, what)

    def test_above_full_scale_raising_keeps_it_and_lowering_steps_from_it(self):
        desk = self.open_panel()
        desk.set_volume(150)
        self.wait_title(desk, "150", "a sink raised to 150 %")
        # A step up keeps 150 %: the step down after it, taken in turn, gives
        # 140 (from 100 it would give 90, from 160 150).
        desk.wheel(1)
        desk.wheel(-1)
        self.wait_sink(desk, "@DEFAULT_SINK@", 140, "a wheel step up, then down, from 150 %")

        # Hidden mode, away from the panel: Up, the first pixel and more
        # travel to the right (raising) keep 150; travel to the left lowers.
        desk.set_volume(150)
        self.wait_title(desk, "150", "raised again")
        desk.mousemove(800, 500)
        desk.keydown("ctrl")
        self.addCleanup(desk.run, "xdotool", "keyup", "ctrl", check=False)
        wait_until(lambda: (w := desk.indicator()) and w.mapped, 5, "the indicator to show")
        self.assertStaysAfter(desk, lambda: desk.mousemove_relative(1, 0), 150,
                              "the first pixel of travel to the right")
        self.assertStaysAfter(desk, lambda: desk.mousemove_relative(40, 0), 150,
                              "travel to the right")

        def press_up():
            # Held for some ticks: no tick sleeps while an arrow is down, so
            # there is no line that tells when one has seen it.
            desk.keydown("Up")
            time.sleep(0.1)
            desk.keyup("Up")
        self.assertStaysAfter(desk, press_up, 150, "Up")
        desk.mousemove_relative(-141, 0)
        self.wait_sink(desk, "@DEFAULT_SINK@", 140, "travel 100 pixels to the left of the start")
        desk.keyup("ctrl")

        desk.set_volume(150)
        self.wait_title(desk, "150", "raised once more")
        desk.mousemove(*MAX_PIECE)
        self.wait_sink(desk, "@DEFAULT_SINK@", 100, "the maximum end piece")
        self.wait_title(desk, "100", "the end piece")

    def test_switching_the_corner_twice_keeps_the_bar_at_the_volume(self):
        desk = self.open_panel()
        desk.set_volume(50)
        self.wait_title(desk, "50", "start")
        desk.mousemove(900, 900)
        desk.mousemove(*self.tray_icon(desk))
        desk.click(1)
        wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
        desk.run("xdotool", "key", "s")
        dialog = desk.resting_top_level("設定")
        row = TOP + 38  # a meter row without strokes: black but for the bar

        def light_columns():
            image = desk.screenshot()
            return [x - LEFT for x in range(LEFT, LEFT + 256) if min(image.pixel(x, row)) >= 160]

        # The meter starts at 25 in the top-right layout, at 72 in the top-left one.
        for button, bar in ((TOP_RIGHT, {104, 105}), (TOP_LEFT, {151, 152})):
            desk.mousemove(dialog.x + button[0], dialog.y + button[1])
            desk.click(1)
            wait_until(lambda: (c := light_columns()) and set(c) <= bar, 5,
                       lambda: "the bar at %s, light columns %s" % (sorted(bar), light_columns()))
        self.assertEqual(self.sink_volume(desk, "@DEFAULT_SINK@"), 50)

    def tray_icon(self, desk):
        icon = wait_until(lambda: desk.tray_icons(), 5, "the tray icon")[0]
        return icon.x + icon.width // 2, icon.y + icon.height // 2

    def test_start_up_leaves_the_volume_alone_and_tells_nobody(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP), launch=False)
        desk.run("pactl", "set-sink-volume", "@DEFAULT_SINK@", "24510")
        raw = desk.run("pactl", "get-sink-volume", "@DEFAULT_SINK@").splitlines()[0]
        events = subprocess.Popen(["pactl", "subscribe"], env=desk.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        seen = []
        reader = threading.Thread(target=lambda: seen.extend(events.stdout), daemon=True)
        reader.start()

        def server_round_trip(what):
            # A client of ours comes and goes: its event follows every event
            # the server sent before, so what has not come by then was not
            # sent. Again until one comes: the first may be before the
            # subscription.
            count = sum("on client #" in line for line in seen)

            def came():
                desk.run("pactl", "info")
                return sum("on client #" in line for line in seen) > count
            wait_until(came, 5, what)
        try:
            server_round_trip("pactl subscribe listening")
            desk.launch()
            self.assertPanelAt(desk, (LEFT, TOP, 256, 78))
            desk.wait_asleep(0, None, "the start over")
            server_round_trip("the events of the start")
        finally:
            events.terminate()
            events.wait(5)
            reader.join(5)
        seen = "".join(seen)
        self.assertEqual(desk.run("pactl", "get-sink-volume", "@DEFAULT_SINK@").splitlines()[0], raw)
        self.assertNotIn("on sink #", seen)
