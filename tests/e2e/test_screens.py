"""Real screens: Qt's scaling at 2x (and 1.5x), and two monitors with the
primary on either side. The panel's numbers are logical pixels; at 2x it is
twice as large on the screen, and every device pixel of a logical column
sets what that column sets at 1x."""

import os

from murel_e2e import DeskTest, ini_text, wait_until

# Logical meter columns (left 72, width 160) and the volume each sets.
METER_COLUMNS = ((0, 0), (40, 25), (80, 50), (120, 75), (158, 99))


class ScaledPanelTest(DeskTest):
    def scaled_desk(self, env=None, xft_dpi=None, **keys):
        desk = self.desk(ini_text(**keys), launch=False)
        if xft_dpi:
            resources = os.path.join(desk.tmp, "resources")
            with open(resources, "w") as f:
                f.write("Xft.dpi: %d\n" % xft_dpi)
            desk.run("xrdb", "-nocpp", "-merge", resources)
        desk.env.update(env or {})
        desk.launch()
        return desk

    def wait_volume(self, desk, percent, what):
        wait_until(lambda: desk.volume() == percent, 5,
                   lambda: "%s: volume %d%% (it is %d%%)" % (what, percent, desk.volume()))

    def check_double_size_panel(self, desk):
        desk.set_volume(30)
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0, 512, 156))
        # Open over the whole drawn area (HideCount 300), the meter included.
        for x, y in ((511, 0), (0, 155), (511, 155), (256, 80), (20, 120), (513, 157)):
            desk.move_and_settle(x, y, "the pointer at (%d, %d)" % (x, y), anywhere=True)
            self.assertTrue(desk.panel_shown(), "closed with the cursor at (%d, %d)" % (x, y))
        # Both device pixels of a logical meter column set that column's value.
        meter_row = 2 * (36 + 16)
        for column, percent in METER_COLUMNS:
            for device_x in (2 * (72 + column), 2 * (72 + column) + 1):
                desk.set_volume(60 if percent < 60 else 10)
                desk.mousemove(device_x, meter_row)
                self.wait_volume(desk, percent, "device column %d" % device_x)
        # Beyond the region's extra column and row it closes.
        desk.mousemove(600, 10)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")

    def test_qt_scale_factor_2(self):
        desk = self.scaled_desk({"QT_SCALE_FACTOR": "2"}, ShowCount=0, HideCount=300)
        self.check_double_size_panel(desk)

    def test_xft_dpi_192(self):
        desk = self.scaled_desk(xft_dpi=192, ShowCount=0, HideCount=300)
        self.check_double_size_panel(desk)

    def test_bitmaps_are_sharp_at_2x(self):
        desk = self.scaled_desk({"QT_SCALE_FACTOR": "2"}, AlwaysShow=1, Left=100, Top=100)
        desk.set_volume(100)  # the bar stands clear of the meter's first strokes
        self.assertPanelAt(desk, (200, 200, 512, 156))
        desk.move_and_settle(900, 700, "the pointer away from the panel", anywhere=True)
        image = desk.screenshot()
        # The meter's stroke at logical column 72 + 3, rows 36 + 8 to 36 + 23:
        # two device columns of pure blue between black ones.
        row = 200 + 2 * (36 + 16)
        stroke = 200 + 2 * (72 + 3)
        self.assertEqual([image.pixel(x, row) for x in range(stroke - 1, stroke + 3)],
                         [(0, 0, 0), (0, 0, 255), (0, 0, 255), (0, 0, 0)])

    def test_indicator_stands_just_above_the_cursor_at_2x(self):
        desk = self.scaled_desk({"QT_SCALE_FACTOR": "2"}, HideMode=1, ShowValue=1)
        desk.mousemove(800, 600)
        desk.keydown("Control_L")
        try:
            # 32 x 18 logical, centred on the cursor's column, bottom on its row.
            wait_until(lambda: (w := desk.indicator()) and w.mapped
                       and w.geometry == (768, 564, 64, 36), 5,
                       lambda: "the indicator at (768, 564, 64, 36): %r" % desk.indicator())
        finally:
            desk.keyup("Control_L")

    def test_fractional_scale_keeps_the_panel_open_over_its_area(self):
        desk = self.scaled_desk({"QT_SCREEN_SCALE_FACTORS": "1.5"}, ShowCount=0, HideCount=300)
        desk.set_volume(30)
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0, 384, 117))
        for x, y in ((383, 0), (0, 116), (383, 116)):
            desk.move_and_settle(x, y, "the pointer at (%d, %d)" % (x, y), anywhere=True)
            self.assertTrue(desk.panel_shown(), "closed with the cursor at (%d, %d)" % (x, y))
        # Logical column 72 + 80 sets 50: device columns 228 and 229.
        desk.mousemove(229, 78)
        self.wait_volume(desk, 50, "the meter's middle at 1.5x")


class TwoMonitorTest(DeskTest):
    """Two 1920 x 1080 monitors side by side on one 3840 x 1080 X screen."""

    def two_monitor_desk(self, primary_right, **keys):
        desk = self.desk(ini_text(**keys), launch=False, size=(3840, 1080))
        left, right = ("L", "*R") if primary_right else ("*L", "R")
        desk.run("xrandr", "--setmonitor", left, "1920/508x1080/286+0+0", "screen")
        desk.run("xrandr", "--setmonitor", right, "1920/508x1080/286+1920+0", "none")
        desk.launch()
        return desk

    def test_both_corners_of_the_primary_monitor_in_both_arrangements(self):
        for primary_right in (False, True):
            origin = 1920 if primary_right else 0
            other = 0 if primary_right else 1920
            for window_pos, hot_spot, panel_left in ((1, origin, origin),
                                                     (0, origin + 1919, origin + 1664)):
                with self.subTest(primary_right=primary_right, window_pos=window_pos):
                    desk = self.two_monitor_desk(primary_right, ShowCount=0, HideCount=200,
                                                 WindowPos=window_pos)
                    # The other monitor's corners do nothing.
                    for x in (other, other + 1919):
                        desk.move_and_settle(x, 0, "the pointer at (%d, 0)" % x)
                        self.assertIsNone(desk.panel_shown(), "opened at (%d, 0)" % x)
                    desk.mousemove(hot_spot, 0)
                    self.assertPanelAt(desk, (panel_left, 0, 256, 78))
                    desk.close()

    def test_snapping_and_the_indicator_on_the_other_monitor(self):
        desk = self.two_monitor_desk(True, AlwaysShow=1, Left=1930, Top=300, HideMode=1)
        # 10 pixels from the primary's left edge: snapped to it.
        self.assertPanelAt(desk, (1920, 300, 256, 78))
        # Hidden mode on the monitor that is not the primary.
        desk.mousemove(700, 500)
        desk.keydown("Control_L")
        try:
            wait_until(lambda: (w := desk.indicator()) and w.mapped
                       and w.geometry == (684, 482, 32, 18), 5,
                       lambda: "the indicator at (684, 482, 32, 18): %r" % desk.indicator())
        finally:
            desk.keyup("Control_L")

    def test_the_folder_browser_opens_centred_on_the_primary_monitor(self):
        desk = self.two_monitor_desk(True)
        icon = desk.tray_icons()[0]
        desk.mousemove(icon.x + icon.width // 2, icon.y + icon.height // 2)
        desk.click(1)
        wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
        desk.run("xdotool", "key", "s")
        dialog = desk.resting_top_level("設定")
        desk.mousemove(dialog.x + 182, dialog.y + 172)  # its "参照" button
        desk.click(1)

        def browser_frame():
            for w in desk.windows():
                if w.mapped and w.name not in ("設定", "Murel", "VolumeView") and w.width > 300:
                    return w.parent if w.parent is not None else w
            return None

        def centre(frame):
            return (frame.x + frame.width / 2, frame.y + frame.height / 2)

        def centred():
            # The window manager frames and places it after it maps.
            frame = browser_frame()
            return frame is not None and abs(centre(frame)[0] - (1920 + 960)) <= 1 and \
                abs(centre(frame)[1] - 540) <= 1
        wait_until(centred, 5, lambda: "the folder browser centred on the second monitor; its "
                   "frame is %r" % (browser_frame(),))
        desk.run("xdotool", "key", "Escape")
