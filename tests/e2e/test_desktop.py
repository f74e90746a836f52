"""Murel as a desktop program: its command line, where its configuration
lives in the portable layout, and its texts in the desktop's language."""

import os
import subprocess
import sys

from murel_e2e import EXIT_KEYS, PROGRAM, DeskTest, ini_text, wait_until

MENU_TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "menu_texts.py")


def run_bare(*args, env=None):
    """The program with no display at all; its status, output and errors."""
    bare = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    bare.update(env or {})
    done = subprocess.run([PROGRAM, *args], env=bare, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


class CommandLineTest(DeskTest):
    def test_help_and_version_without_a_display(self):
        status, out, err = run_bare("--help")
        self.assertEqual(status, 0, err)
        self.assertIn("--version", out)
        # The build's own folder is the user's: the file beside the program.
        self.assertIn("Configuration file: %s.ini" % PROGRAM, out)
        for option in ("--version", "-v"):
            status, out, err = run_bare(option)
            self.assertEqual((status, out), (0, "murel 0.1\n"), err)
        status, out, err = run_bare("--no-such-option")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("no-such-option", err)

    def test_help_and_version_while_another_copy_runs(self):
        desk = self.desk()
        for option in ("--help", "--version"):
            done = subprocess.run([desk.program, option], env=desk.env, timeout=20,
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 0)
            self.assertIn(b"murel", done.stdout)
        self.assertIn("Configuration file: %s" % desk.ini_path,
                      desk.run(desk.program, "--help"))
        self.assertIsNone(desk.proc.poll())
        self.assertEqual(len(desk.tray_icons()), 1)

    def test_the_portable_layout_keeps_its_file_beside_the_program(self):
        desk = self.desk(ini_text(HideCount=500, ShowCount=300), launch=False)
        xdg = os.path.join(desk.tmp, "config")
        desk.launch(env={"XDG_CONFIG_HOME": xdg})
        self.assertEqual(desk.stop_program(), 0)
        pairs = desk.read_ini_pairs()
        self.assertEqual([k for k, _ in pairs], ["HideCount", "ShowCount"] + EXIT_KEYS)
        self.assertEqual(pairs[:2], [("HideCount", "500"), ("ShowCount", "300")])
        self.assertFalse(os.path.exists(os.path.join(xdg, "murel")))


class LanguageTest(DeskTest):
    """The menu's captions, read through accessibility, and the dialog's
    title, read from its window, which the menu's accelerator for the
    settings opens in both languages."""

    ENGLISH = (["Always Visible", "Settings", "Exit"], "Settings")
    JAPANESE = (["常に表示(V)", "設定(S)", "Exit"], "設定")
    CASES = [({"LANG": "en_US.UTF-8"}, ENGLISH), ({"LANG": "ja_JP.UTF-8"}, JAPANESE),
             ({"LANG": "C"}, JAPANESE), ({"LANG": "de_DE.UTF-8", "LANGUAGE": "ja"}, JAPANESE)]

    def test_the_desktop_language_chooses_the_texts(self):
        for env, (menu, title) in self.CASES:
            with self.subTest(env=env):
                desk = self.desk(launch=False, a11y=True)
                desk.launch(env=dict(env, LC_ALL=None, LC_MESSAGES=None,
                                     LANGUAGE=env.get("LANGUAGE")))
                icon = desk.tray_icons()[0]
                desk.mousemove(icon.x + icon.width // 2, icon.y + icon.height // 2)
                desk.click(1)
                wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
                self.assertEqual(desk.run(sys.executable, MENU_TEXTS).splitlines(), menu)
                desk.run("xdotool", "key", "s")
                dialog = wait_until(lambda: (d := desk.top_level(r"設定|Settings")) and d.mapped
                                    and d, 5, "the settings dialog")
                self.assertEqual(dialog.name, title)
                desk.close()
