"""The corner on KWin's Wayland session in its default configuration: KWin
pushes the pointer back from the top-left corner to (1, 1) before any
surface sees it there, so the corner surface covers that pixel too; and
the user is told which of KWin's actions shares the corner."""

import time

from murel_e2e import PANEL_METER_Y, kwin_top_left
from wayland_desk import WaylandTest


class KWinWaylandTest(WaylandTest):
    def test_top_left_opens_on_the_first_push_and_the_meter_sets_the_volume(self):
        desk = self.wayland_desk(compositor="kwin")
        self.assertIn("corner pixel at 0,0 2x2", desk.log())
        desk.wait_log(desk.proc, "top-left corner of the screen for %s as well"
                      % kwin_top_left(desk)[1], "the user told of KWin's action at the corner")
        desk.mousemove(300, 300)
        desk.mousemove(0, 0)
        desk.wait_log(desk.proc, "panel surface at 0,0 256x78", "the panel opened")
        # Its size takes effect with the buffer that follows; a pointer that
        # left the corner before would leave the sensor too.
        time.sleep(0.1)
        for x, percent in ((152, 50), (72 + 40, 25)):
            desk.mousemove(x, PANEL_METER_Y)
            self.wait_volume(desk, percent, "meter at x = %d" % x)
