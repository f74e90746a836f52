"""The settings dialog, its folder browser and the error box as windows of
the desktop: the browser opens where the user left it, whichever dialog
opens it; the dialog's texts lie inside their group boxes; none of the
three has a task bar button."""

import os

from dialog_steps import (BROWSER, DIALOG, click, net_wm_state, open_browser, open_settings,
                          widgets)
from murel_e2e import DeskTest, ini_text, wait_until

SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"


class DialogWindowsTest(DeskTest):
    def test_the_browser_opens_where_the_user_left_it(self):
        desk = self.desk(a11y=True)
        dialog = open_settings(desk)
        self.assertIn(SKIP_TASKBAR, net_wm_state(desk, dialog))
        first = open_browser(desk)
        self.assertIn(SKIP_TASKBAR, net_wm_state(desk, first))
        # Moved and resized through the window manager, as a user does.
        desk.run("xdotool", "windowsize", str(first.id), "520", "430")
        desk.run("xdotool", "windowmove", str(first.id), "200", "150")
        wait_until(lambda: (w := desk.top_level(BROWSER)) and w.geometry != first.geometry
                   and w.width == 520, 5, "the browser moved and resized")
        left = desk.resting_top_level(BROWSER)
        click(desk, BROWSER, "push button", "キャンセル")
        wait_until(lambda: desk.top_level(BROWSER) is None, 5, "the browser to close")
        click(desk, DIALOG, "push button", "OK")
        # Closed, the dialog is destroyed.
        wait_until(lambda: desk.top_level(DIALOG) is None, 5, "the dialog to close")
        self.assertIsNotNone(open_settings(desk))
        self.assertEqual(open_browser(desk).geometry, left.geometry)

    def test_every_text_of_the_dialog_lies_inside_its_group_box(self):
        desk = self.desk(a11y=True)
        open_settings(desk)
        found = widgets(desk, DIALOG)
        boxes, outside = [], []
        for w in found:
            del boxes[w["depth"]:]
            boxes.append(w if w["role"] == "panel" else None)
            box = next((b for b in reversed(boxes[:-1]) if b), None)
            if w["role"] in ("label", "check box", "radio button", "panel") and box:
                # Clear of the frame's line on either side.
                if (w["x"] < box["x"] + 2 or w["x"] + w["width"] > box["x"] + box["width"] - 2
                        or w["y"] < box["y"] or w["y"] + w["height"] > box["y"] + box["height"]):
                    outside.append("%s %r at %d+%d in %r at %d+%d"
                                   % (w["role"], w["name"], w["x"], w["width"], box["name"],
                                      box["x"], box["width"]))
        self.assertGreater(len(found), 30)
        self.assertEqual(outside, [])

    def test_the_error_box_has_no_task_bar_button(self):
        # A skin whose background cannot be read, ticked in the dialog: the
        # box the user's own action raised, titled as the program.
        desk = self.desk(launch=False, a11y=True)
        skin = os.path.join(desk.app_dir, "broken")
        os.makedirs(skin)
        with open(os.path.join(skin, "BackGround.bmp"), "wb") as f:
            f.write(b"BM not really a bitmap")
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(UseSkin=0, SkinDir=skin + "/"))
        desk.launch()
        open_settings(desk)
        click(desk, DIALOG, "check box", "他のスキンを使用する")
        box = wait_until(lambda: next((w for w in desk.windows("Murel")
                                       if w.mapped and w.width > 100), None), 10, "the error box")
        self.assertIn(SKIP_TASKBAR, net_wm_state(desk, box))
        desk.run("xdotool", "key", "Return")
        wait_until(lambda: not any(w.mapped and w.width > 100 for w in desk.windows("Murel")),
                   10, "the box to close")
