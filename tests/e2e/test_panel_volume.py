"""The open panel against a real sound server: meter, end pieces, wheel,
mute hover, the bar following an outside change, and a skin's size."""

import os
import struct

from murel_e2e import (PANEL_BACKGROUND, PANEL_CHECKBOX, DeskTest, ini_text,
                       wait_until)

# An always-shown panel at a fixed place, clear of the edges and the corner.
LEFT, TOP = 300, 200
BACKGROUND = (LEFT + PANEL_BACKGROUND[0], TOP + PANEL_BACKGROUND[1])
CHECKBOX = (LEFT + PANEL_CHECKBOX[0], TOP + PANEL_CHECKBOX[1])


def bmp_size(path):
    with open(path, "rb") as f:
        header = f.read(26)
    width, height = struct.unpack("<ii", header[18:26])
    return width, abs(height)


class PanelVolumeTest(DeskTest):
    def open_panel(self, **keys):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP, **keys))
        self.assertPanelAt(desk, (LEFT, TOP, 256, 78))
        return desk

    def test_meter_end_pieces_and_wheel_set_the_volume(self):
        desk = self.open_panel()
        desk.set_volume(30)
        self.check_meter_and_wheel(desk, LEFT, TOP)

    def test_hovering_the_check_box_after_the_background_mutes_once(self):
        desk = self.open_panel()
        desk.set_mute(False)
        # On the background until the program has seen it there, as a hand
        # pauses: two moves queued at once reach it as one, to the box.
        desk.move_and_settle(*BACKGROUND, "the pointer on the background")
        desk.mousemove(*CHECKBOX)
        wait_until(desk.muted, 5, "mute on hover")
        # Back and forth over the box without the background: no second toggle.
        desk.move_and_settle(CHECKBOX[0] + 3, CHECKBOX[1] + 2, "the pointer beside on the box")
        desk.move_and_settle(*CHECKBOX, "the pointer back on the box")
        self.assertTrue(desk.muted(), "toggled again without crossing the background")
        desk.move_and_settle(*BACKGROUND, "the pointer on the background again")
        desk.mousemove(*CHECKBOX)
        wait_until(lambda: not desk.muted(), 5, "mute off on the next hover")

    def test_outside_volume_change_moves_the_bar(self):
        desk = self.open_panel()
        desk.mousemove(900, 700)
        row = TOP + 38  # a meter row without strokes: black but for the bar

        def light_columns():
            image = desk.screenshot()
            return [x - LEFT for x in range(LEFT + 60, LEFT + 245)
                    if min(image.pixel(x, row)) >= 160]

        for percent, left in ((50, 151), (0, 71), (100, 231)):
            desk.set_volume(percent)
            bar = {left, left + 1}
            wait_until(lambda: (c := light_columns()) and set(c) <= bar, 5,
                       lambda: "volume %d %%: the bar at %s, light columns %s"
                       % (percent, sorted(bar), light_columns()))

    def test_use_skin_gives_the_skin_background_size(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP, UseSkin=1))
        background = os.path.join(desk.app_dir, "img", "BackGround.bmp")
        if not os.path.exists(background):
            self.skipTest("the build put no skin at img/")
        self.assertPanelAt(desk, (LEFT, TOP) + bmp_size(background))
