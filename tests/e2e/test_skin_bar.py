"""The position bar after the settings dialog has re-laid the always-shown
panel: each way of doing so leaves the panel exactly as a redraw after a
change of the volume from outside draws it."""

import os
import shutil
import subprocess
import time

from dialog_steps import DIALOG, click, choose_folder, open_browser, open_settings
from murel_e2e import ROOT, DeskTest, ini_text, wait_until

LEFT, TOP = 100, 100


def grab(desk):
    """The shown panel's place and pixels."""
    w = desk.panel_shown()
    if w is None:
        return None
    done = subprocess.run(["import", "-window", "root", "-crop",
                           "%dx%d+%d+%d" % (w.width, w.height, w.x, w.y), "+repage", "-depth", "8",
                           "ppm:-"], env=desk.env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True)
    return w.geometry, done.stdout


def settled(desk, unlike, what):
    """The panel once it differs from unlike and holds still for 0.2 s."""
    def still():
        first = grab(desk)
        if first is None or first == unlike:
            return None
        time.sleep(0.2)
        return first if grab(desk) == first else None
    return wait_until(still, 10, what, interval=0.1)


def changed(a, b):
    """The columns where two grabs of one size differ."""
    (_, _, width, height), data_a = a
    data_b = b[1]
    start = len(data_a) - width * height * 3
    return sorted({(i - start) // 3 % width for i in range(start, len(data_a))
                   if data_a[i] != data_b[i]})


class SkinBarTest(DeskTest):
    def test_every_relayout_leaves_the_bar_where_a_redraw_puts_it(self):
        desk = self.desk(ini_text(AlwaysShow=1, Left=LEFT, Top=TOP), launch=False, a11y=True)
        # img/ is the sample skin Wide; Slate beside it.
        shutil.copytree(os.path.join(ROOT, "skins", "Slate"), os.path.join(desk.app_dir, "Slate"))
        desk.launch()
        desk.set_volume(40)
        self.wait_volume(desk, 40, "the volume set from outside")
        open_settings(desk)

        def skin_box():
            click(desk, DIALOG, "check box", "他のスキンを使用する")

        steps = [("tick the skin box", skin_box),
                 ("choose Slate with 参照",
                  lambda: (open_browser(desk), choose_folder(desk, "Slate"))),
                 ("clear the skin box", skin_box),
                 ("top-right corner", lambda: click(desk, DIALOG, "radio button", "右上")),
                 ("top-left corner", lambda: click(desk, DIALOG, "radio button", "左上"))]
        look = settled(desk, None, "the panel at 40%")
        for what, step in steps:
            with self.subTest(what):
                step()
                look = settled(desk, look, "the panel after: " + what)
                desk.set_volume(41)
                at41 = settled(desk, look, "the panel at 41%")
                desk.set_volume(40)
                redrawn = settled(desk, at41, "the panel back at 40%")
                self.assertEqual(look[0], redrawn[0])
                if look != redrawn:
                    self.fail("%s: the redraw changed columns %s" % (what, changed(look, redrawn)))
                look = redrawn
        self.assertEqual(desk.volume(), 40)
