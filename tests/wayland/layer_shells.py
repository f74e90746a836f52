"""The corner and the panel on the layer shell's compositors other than
sway, each headless and driven through its virtual pointer: the table below
makes one test class of each, which CMake registers as wayland_NAME where
the compositor is there to be tested."""

import time

from murel_e2e import PANEL_BACKGROUND, ini_text, wait_until
from wayland_desk import WaylandTest

PANEL = (256, 78)
COMPOSITORS = ("labwc",)


class LayerShellCase:
    compositor = None

    def test_corner_opens_the_panel_whose_meter_and_wheel_set_the_volume_then_closes(self):
        desk = self.wayland_desk(ini_text(ShowCount=300, HideCount=300),
                                 compositor=self.compositor)
        desk.set_volume(30)
        desk.mousemove(1, 0)
        time.sleep(0.5)
        self.assertFalse(self.panel_at(desk, (0, 0) + PANEL), "(1, 0) is beside the hot spot")
        desk.mousemove(0, 0)
        self.assertPanelShownAt(desk, (0, 0) + PANEL)
        self.check_meter_and_wheel(desk, 0, 0)
        desk.mousemove(600, 400)
        wait_until(lambda: not self.panel_at(desk, (0, 0) + PANEL), 5, "the panel to close")

    def test_the_compositor_killed_ends_it_with_its_status_and_the_changes_written(self):
        desk = self.wayland_desk(ini_text(AlwaysShow=1, Left=300, Top=200),
                                 compositor=self.compositor)
        self.assertPanelShownAt(desk, (300, 200) + PANEL)
        grip = (300 + PANEL_BACKGROUND[0], 200 + PANEL_BACKGROUND[1])
        desk.mousemove(*grip)
        desk.mousedown()
        desk.mousemove(grip[0] + 100, grip[1] + 50)
        desk.mouseup()
        self.assertPanelShownAt(desk, (400, 250) + PANEL)
        desk.kill_display()
        self.assertEqual(desk.proc.wait(10), 3)
        ini = dict(desk.read_ini_pairs())
        self.assertEqual((ini["AlwaysShow"], ini["Left"], ini["Top"]), ("1", "400", "250"))


for _name in COMPOSITORS:
    _class = _name.capitalize() + "Test"
    globals()[_class] = type(_class, (LayerShellCase, WaylandTest), {"compositor": _name})
