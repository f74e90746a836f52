"""Murel on GNOME as a user first meets it (headless gnome-shell 43 or 48):
Murel's extension installed but not enabled and no AppIndicator extension,
one shell for the module. Murel's notification reaches the shell's
notification daemon, and its buttons are pressed as a user presses them:
the pointer over the shell's banner, which then shows them, and a click.
Also: the extension leaving and coming back while Murel runs, and the
settings dialog's title bar on a compositor that draws none (mutter)."""

import time
import unittest

from gnome_desk import MUREL_NAME, SharedDesk, end_murel, missing
from murel_e2e import DeskTest, ini_text, wait_until

UUID = "murel@murel.org"
SHELL_NAME = "org.murel.Shell"
NEEDED = "Murel needs its GNOME Shell extension"
STOPPED = "Murel's GNOME Shell extension stopped"
ENABLE, QUIT = "Enable the extension", "Quit Murel"
# The settings dialog's client area (dialog/SettingComponents.cpp).
DIALOG = (278, 492)

shared_desk = SharedDesk(tray=False, stock=True)
tearDownModule = shared_desk.close


@unittest.skipIf(missing(), missing())
class FirstRunTest(DeskTest):
    @classmethod
    def setUpClass(cls):
        cls.desk = shared_desk()

    def setUp(self):
        self.desk.mousemove(960, 600)

    def set_extension(self, enabled):
        self.desk.set_extension(UUID, enabled)
        wait_until(lambda: bool(self.desk.owner(SHELL_NAME)) == enabled, 10,
                   "the extension %s" % ("up" if enabled else "gone"))

    def murel(self, env=None, args=(), **keys):
        desk = self.desk
        with open(desk.ini_path, "w", encoding="utf-8") as f:
            f.write(ini_text(**keys))
        proc = desk.launch(wait=False, env=env, args=args)
        self.addCleanup(self.stop, proc)
        wait_until(lambda: proc.poll() is not None or desk.owner_pid(MUREL_NAME) == proc.pid, 15,
                   "murel to take its name")
        self.assertIsNone(proc.poll(), desk.log(proc))
        return proc

    def stop(self, proc):
        self.desk.mousemove(960, 600)
        end_murel(self.desk, proc)

    def find_text(self, text):
        shown, bounds = self.desk.input("FindText", "(s)", (text,))
        return bounds if shown else None

    def poke(self):
        """Something happens in the message tray: a notification of the
        test's own, withdrawn at once. The headless GNOME 48 shows the next
        banner only then, once one has gone (it starts with two of its own)."""
        notify = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  "org.freedesktop.Notifications")
        (poke,) = self.desk.call(*notify, "Notify", "(susssasa{sv}i)",
                                 ("test", 0, "", "poke", "", [], {}, -1))
        self.desk.call(*notify, "CloseNotification", "(u)", (poke,))

    def at_rest(self, text, timeout=15, sent=None):
        """Where the shown label or button reading text is, once it has held
        its place for 0.2 s (a banner slides in). For a banner that sent()
        says is on its way, the pointer moves meanwhile, as a user's does
        (the shell keeps a banner up until the user is active), and the
        tray is poked while it does not show."""
        places = []

        def resting():
            if sent:
                self.desk.mousemove(960 + len(places) % 2, 600)
                if len(places) % 10 == 9 and not any(places[-10:]) and sent():
                    self.poke()
            places.append(self.find_text(text))
            return len(places) > 2 and places[-1] and places[-1] == places[-3] and places[-1]
        return wait_until(resting, timeout, "%r shown" % text, interval=0.1)

    def press(self, summary, button, sent):
        """Points at the banner whose title is summary, which shows its
        buttons then, and clicks the one labelled button; sent() tells
        that Murel has asked for the notification."""
        # A loaded shell (two cores, other desktops beside it) can take
        # long to show a banner.
        x, y, w, h = self.at_rest(summary, timeout=45, sent=sent)
        self.desk.mousemove(x + w // 2, y + h // 2)
        x, y, w, h = self.at_rest(button, timeout=5)
        self.desk.mousemove(x + w // 2, y + h // 2)
        self.desk.click()

    def lines(self, proc, text):
        # The tick's debug line, which the desks turn on, is no message.
        return [line for line in self.desk.log(proc).splitlines()
                if text in line and "tick asleep, pointer at" not in line]

    def assertPanelAtTheCorner(self):
        self.desk.mousemove(300, 300)
        self.desk.mousemove(0, 0)
        wait_until(lambda: self.desk.shown("murel-surface-0"), 5, "the panel at the corner")
        self.desk.mousemove(960, 600)

    def test_stock_gnome_says_so_once_and_enable_gives_the_corner_without_a_restart(self):
        self.set_extension(False)
        proc = self.murel()
        self.press(NEEDED, ENABLE, lambda: self.lines(proc, "is not running"))
        wait_until(lambda: self.desk.owner(SHELL_NAME), 10, "the extension enabled by the button")
        self.assertPanelAtTheCorner()
        self.assertIsNone(proc.poll(), "murel ended")
        log = self.lines(proc, "murel.")
        self.assertEqual(len(log), 2, "\n".join(log))
        self.assertIn("Murel's GNOME Shell extension is not running", log[0])
        self.assertIn("installed but not enabled", log[0])
        self.assertNotIn("log out", log[0])
        self.assertIn("Murel's GNOME Shell extension is running now", log[1])

    def test_its_quit_button_ends_murel(self):
        self.set_extension(False)
        proc = self.murel()
        self.press(NEEDED, QUIT, lambda: self.lines(proc, "is not running"))
        self.assertEqual(proc.wait(10), 0, self.desk.log(proc))
        # Ended the orderly way: the configuration was written.
        self.assertIn("AlwaysShow=", self.desk.read_ini())

    def test_the_extension_leaving_mid_run_is_told_once_and_its_return_too(self):
        self.set_extension(True)
        proc = self.murel()
        self.desk.wait_for_murel(proc)
        # Turned off and on again at once, as the lock screen does: no news.
        self.set_extension(False)
        self.set_extension(True)
        time.sleep(3)
        self.assertIsNone(self.find_text(STOPPED), "a notification for a moment's absence")
        self.assertEqual(self.lines(proc, "murel."), [])

        self.set_extension(False)
        self.press(STOPPED, ENABLE, lambda: self.lines(proc, "extension stopped"))
        wait_until(lambda: self.desk.owner(SHELL_NAME), 10, "the extension enabled by the button")
        self.assertPanelAtTheCorner()
        stopped = self.lines(proc, "Murel's GNOME Shell extension stopped:")
        self.assertEqual(len(stopped), 1, self.desk.log(proc))
        self.assertIn("installed but not enabled", stopped[0])
        self.assertEqual(len(self.lines(proc, "is running now")), 1, self.desk.log(proc))

    def test_settings_dialog_has_a_title_bar_whose_close_button_closes_it(self):
        desk = self.desk
        self.set_extension(True)
        # Qt 6.8 draws GNOME's Adwaita title bar on GNOME, whose buttons are
        # those the desktop portal's settings name: this session has no
        # portal, so no button. Qt's own decorations have theirs always.
        proc = self.murel(env={"QT_WAYLAND_DECORATION": "bradient"})
        desk.wait_for_murel(proc)
        # Murel's own button in the top bar, as there is no tray host.
        x, y, w, h = wait_until(lambda: desk.shown("murel-tray") and desk.find("murel-tray")[1], 5,
                                "Murel's top-bar button")
        time.sleep(0.3)  # the top bar lays a new button out over a few frames
        x, y, w, h = desk.find("murel-tray")[1]
        desk.mousemove(x + w // 2, y + h // 2)
        desk.click(3)
        texts = wait_until(lambda: (t := desk.find("murel-tray-menu")[2]) and "Exit" in t and t,
                           5, "the menu's items")
        x, y, w, h = self.at_rest([t for t in texts if t.startswith("設定")][0], timeout=5)
        desk.mousemove(x + w // 2, y + h // 2)
        desk.click()

        def dialog():
            return [w for w in desk.input("Windows")[0] if w[0] == "設定"]
        # Framed once its first picture is in, then placed.
        frames = []

        def placed():
            frames.append([d for d in dialog() if d[4] > 0][:1])
            return len(frames) > 2 and frames[-1] and frames[-1] == frames[-3] and frames[-1][0]
        _, x, y, w, h = wait_until(placed, 10, "the settings dialog at rest", interval=0.1)
        bar = h - DIALOG[1]
        self.assertGreaterEqual(bar, 20, "no title bar: the frame is %dx%d" % (w, h))
        self.assertLessEqual(w - DIALOG[0], 12, "the frame is %dx%d" % (w, h))
        # The close button ends the title bar at the right.
        desk.mousemove(x + w - 18, y + bar // 2)
        desk.click()
        wait_until(lambda: not dialog(), 5, "the dialog closed by its close button")
        self.assertIsNone(proc.poll(), "murel ended")

    def test_hidden_modes_arrow_keys_and_m_say_what_they_need(self):
        self.set_extension(True)
        keys = "Ctrl+Up, Ctrl+Down and Ctrl+M do nothing here"
        for args, says, what in (
                ((), keys, "without the input devices"),
                (("--read-input-devices",), "hidden mode's arrow keys and M stay off, while Ctrl, "
                 "Shift, Alt and the pointer still work", "with no device to read")):
            proc = self.murel(args=args, HideMode=1, UseHotKey=1, UseHotKeyMute=1)
            self.desk.wait_for_murel(proc)
            said = wait_until(lambda: self.lines(proc, "murel."), 5, "a word " + what)
            time.sleep(0.5)
            said = self.lines(proc, "murel.")
            self.assertEqual(len(said), 1, what + ":\n" + "\n".join(said))
            self.assertIn(says, said[0], what)
            self.assertNotIn("stays off", said[0], what)
            self.stop(proc)
