"""The corner on KWin's Wayland session: where KWin has an action on the
top-left corner it pushes the pointer back to (1, 1) before any surface
sees it there, so the corner surface covers that pixel too; and the user
is told which of KWin's actions shares the corner."""

import os
import time

from murel_e2e import PANEL_METER_Y, kwin_top_left, wait_until
from wayland_desk import WaylandTest


class KWinWaylandTest(WaylandTest):
    def open_by_one_push(self, desk):
        desk.mousemove(300, 300)
        desk.mousemove(0, 0)
        desk.wait_log(desk.proc, "panel surface at 0,0 256x78", "the panel opened")

    def test_top_left_opens_on_the_first_push_and_the_meter_sets_the_volume(self):
        desk = self.wayland_desk(compositor="kwin")
        self.assertIn("corner pixel at 0,0 2x2", desk.log())
        desk.wait_log(desk.proc, "top-left corner of the screen for %s as well"
                      % kwin_top_left(desk)[1], "the user told of KWin's action at the corner")
        self.open_by_one_push(desk)
        # Its size takes effect with the buffer that follows; a pointer that
        # left the corner before would leave the sensor too.
        time.sleep(0.1)
        for x, percent in ((152, 50), (72 + 40, 25)):
            desk.mousemove(x, PANEL_METER_Y)
            self.wait_volume(desk, percent, "meter at x = %d" % x)

    def test_kwins_own_action_on_the_corner_pushes_back_and_is_named(self):
        # KWin's own actions need no effect, so its screen edges work here
        # even where it draws without OpenGL and loads no Overview.
        desk = self.wayland_desk(compositor="kwin", launch=False)
        kwinrc = os.path.join(desk.env["XDG_CONFIG_HOME"], "kwinrc")
        kwin = ("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/KWin")

        def configure():
            # KWin writes the file once at its start, which may drop lines
            # added meanwhile; it reads it again 0.2 s after it is told to.
            with open(kwinrc, "a+", encoding="utf-8") as f:
                f.seek(0)
                if "TopLeft=ShowDesktop" not in f.read():
                    f.write("\n[ElectricBorders]\nTopLeft=ShowDesktop\n")
            desk.run(*kwin, "org.kde.KWin.reconfigure")
            time.sleep(0.3)

        def showing_desktop():
            return "boolean true" in desk.run(*kwin, "org.freedesktop.DBus.Properties.Get",
                                              "string:org.kde.KWin", "string:showingDesktop")

        def push():
            configure()
            # KWin acts on a second push that comes soon after the first.
            desk.mousemove(300, 300)
            desk.mousemove(0, 0)
            time.sleep(0.15)
            desk.mousemove(0, 0)
            time.sleep(0.2)
            return showing_desktop()
        wait_until(push, 10, "KWin's action started by its corner")
        desk.run(*kwin, "org.kde.KWin.showDesktop", "boolean:false")
        wait_until(lambda: not showing_desktop(), 5, "the desktop shown no more")

        desk.proc = desk.launch()
        self.assertIn("corner pixel at 0,0 2x2", desk.log())
        desk.wait_log(desk.proc, "top-left corner of the screen for %s, ShowDesktop "
                      "([ElectricBorders] TopLeft) as well" % kwin_top_left(desk)[1],
                      "the user told of KWin's actions at the corner")
        self.open_by_one_push(desk)
