"""Corner docking of the real panel: opening, closing, the two corners and
the always-show position."""

import time

from murel_e2e import PANEL_BACKGROUND, SCREEN, DeskTest, ini_text, wait_until

PANEL = (256, 78)
# Slack for the poll and the tick: the panel may open one tick early.
TICK = 0.02


class CornerTest(DeskTest):
    def test_opens_after_show_count_and_not_before(self):
        desk = self.desk(ini_text(ShowCount=1000))
        desk.move_and_settle(1, 0, "the pointer beside the hot spot")
        self.assertIsNone(desk.panel_shown(), "(1, 0) is beside the hot spot")

        start = time.monotonic()
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        opened = time.monotonic() - start
        self.assertGreaterEqual(opened, 1.0 - TICK, "opened before ShowCount")
        self.assertPanelAt(desk, (0, 0) + PANEL)

    def test_closes_after_hide_count(self):
        desk = self.desk(ini_text(HideCount=1000))
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0) + PANEL)
        # The region's last pixel keeps it open.
        desk.move_and_settle(PANEL[0], PANEL[1], "the pointer on the region's last pixel")
        self.assertIsNotNone(desk.panel_shown(), "closed with the cursor inside")

        start = time.monotonic()
        desk.mousemove(600, 400)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")
        self.assertGreaterEqual(time.monotonic() - start, 1.0 - TICK, "closed before HideCount")

    def test_window_pos_0_docks_top_right(self):
        desk = self.desk(ini_text(WindowPos=0))
        desk.move_and_settle(0, 0, "the pointer at the top-left pixel")
        self.assertIsNone(desk.panel_shown(), "the top-left pixel opened a top-right panel")
        desk.mousemove(SCREEN[0] - 1, 0)
        self.assertPanelAt(desk, (SCREEN[0] - PANEL[0], 0) + PANEL)

    def test_always_show_at_saved_position_written_back_at_exit(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=300, Top=200))
        self.assertPanelAt(desk, (300, 200) + PANEL)
        desk.move_and_settle(900, 700, "the pointer away from the panel")
        self.assertIsNotNone(desk.panel_shown(), "always-show panel closed")
        self.assertEqual(desk.stop_program(), 0)
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["AlwaysShow"], ini["Left"], ini["Top"]), ("1", "300", "200"))

    def test_an_always_shown_panel_is_brought_wholly_onto_the_screen(self):
        # A place saved on a larger screen, started on a 1280 x 720 one.
        desk = self.desk(ini_text(AlwaysShow=1, Left=1800, Top=1069), size=(1280, 720))
        self.assertPanelAt(desk, (1024, 642) + PANEL)
        # Dragged half past the right edge, then let go: back on the screen.
        desk.mousemove(1024 + PANEL_BACKGROUND[0], 642 + PANEL_BACKGROUND[1])
        desk.run("xdotool", "mousedown", "1")
        try:
            for _ in range(2):
                desk.mousemove_relative(50, -50)
            self.assertPanelAt(desk, (1124, 542) + PANEL)
        finally:
            desk.run("xdotool", "mouseup", "1")
        self.assertPanelAt(desk, (1024, 542) + PANEL)
        self.assertEqual(desk.stop_program(), 0)
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["Left"], ini["Top"]), ("1024", "542"))
