"""The tray icon and its menu, the settings dialog, always-show and Exit on
the real program, with trayer as the tray host."""

import os
import subprocess
import time

from murel_e2e import EXIT_KEYS, SESSION, DeskTest, ini_text, wait_until

OK_KEYS = ["ShowCount", "HideCount", "WindowPos", "OnCtrl", "UseSkin", "UseAlt", "UseShift",
           "MouseDirection", "VolumeDistance", "ShowValue", "UseHotKey", "UseHotKeyMute"]
DIALOG_TITLE = "設定"
OK_BUTTON = (192 + 37, 460 + 12)  # the middle of the OK button, client pixels


class TrayTest(DeskTest):
    def icon_centre(self, desk):
        return desk.tray_icon_centre()

    def open_menu(self, desk, button=1):
        desk.mousemove(*self.icon_centre(desk))
        desk.click(button)
        try:
            return wait_until(lambda: (m := desk.popup_menu()) and m.mapped and m, 5,
                              "the tray menu to open")
        except AssertionError:
            self.fail("no menu after button %d; windows: %r" % (button, desk.windows()))

    def choose(self, desk, *keys):
        self.open_menu(desk)
        for key in keys:
            desk.run("xdotool", "key", key)
        wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")

    def test_the_icon_docks_again_when_the_tray_host_restarts(self):
        desk = self.desk()
        self.icon_centre(desk)
        subprocess.run([SESSION, "restart-tray", desk.session], check=True,
                       stdout=subprocess.DEVNULL)
        wait_until(desk.tray_icons, 5, "the icon in the new tray")
        self.open_menu(desk)

    def test_left_and_right_click_open_the_menu_at_the_cursor(self):
        desk = self.desk()
        for button in (1, 3):
            with self.subTest(button=button):
                menu = self.open_menu(desk, button)
                cx, cy = desk.cursor()
                # Placed at the cursor, moved only as far as the screen edge needs.
                self.assertTrue(menu.x - 2 <= cx <= menu.x + menu.width + 2
                                and menu.y - 2 <= cy <= menu.y + menu.height + 2,
                                "menu %r, cursor %s" % (menu, (cx, cy)))
                desk.run("xdotool", "key", "Escape")
                wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")

    def test_settings_twice_give_one_dialog_and_ok_writes_twelve_keys(self):
        desk = self.desk()
        for _ in range(2):
            self.choose(desk, "s")
            wait_until(lambda: (d := desk.top_level(DIALOG_TITLE)) and d.mapped, 5,
                       "the settings dialog")
        dialogs = [w for w in desk.tree() if w.name == DIALOG_TITLE]
        self.assertEqual(len(dialogs), 1)
        dialog = desk.resting_top_level(DIALOG_TITLE)
        desk.mousemove(dialog.x + OK_BUTTON[0], dialog.y + OK_BUTTON[1])
        desk.click(1)
        # Closed, it is destroyed: its window goes.
        wait_until(lambda: desk.top_level(DIALOG_TITLE) is None, 5, "the dialog to close")
        self.assertEqual([k for k, _ in desk.read_ini_pairs()], OK_KEYS)

    def test_always_show_from_the_menu_then_off_closes_the_panel(self):
        # The hide delay counts from the cursor's last visit to the corner,
        # long ago here, so the panel closes at the first tick of the delay.
        desk = self.desk(ini_text(HideCount=500))
        self.choose(desk, "v")
        self.assertPanelAt(desk, (0, 0, 256, 78))
        self.choose(desk, "v")
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")

    def test_the_wheel_over_the_icon_steps_the_volume(self):
        desk = self.desk()
        desk.mousemove(*self.icon_centre(desk))
        self.check_wheel_over_icon(desk, desk.wheel)
        self.assertIsNone(desk.panel_shown())

    def test_exit_ends_the_program_removes_the_icon_and_writes_the_file(self):
        desk = self.desk()
        self.choose(desk, "Up", "Return")
        self.assertEqual(desk.proc.wait(10), 0)
        self.assertEqual(desk.tray_icons(), [])
        self.assertTrue(os.path.exists(desk.ini_path))
        self.assertEqual([k for k, _ in desk.read_ini_pairs()], EXIT_KEYS)

    def test_a_tray_host_that_starts_3_s_later_gets_the_icon(self):
        desk = self.desk(launch=False)
        subprocess.run([SESSION, "stop-tray", desk.session], check=True,
                       stdout=subprocess.DEVNULL)
        proc = desk.launch(wait=False)
        # Without a tray the corner works all the same.
        wait_until(lambda: "murel.tray:" in desk.log(proc), 5,
                   "the log line about the missing tray")
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        desk.mousemove(600, 400)
        time.sleep(3)
        self.assertIsNone(proc.poll(), "murel ended without a tray: %s" % desk.log(proc))
        subprocess.run([SESSION, "start-tray", desk.session], check=True,
                       stdout=subprocess.DEVNULL)
        wait_until(lambda: desk.tray_icons(proc.pid), 10, "the icon in the late tray")
        self.open_menu(desk)
        # Said once, as a warning of the tray's own category.
        said = [line for line in desk.log(proc).splitlines() if line.startswith("murel.tray:")]
        self.assertEqual(len(said), 1, desk.log(proc))
        self.assertIn("no system tray", said[0])
