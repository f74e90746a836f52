"""What Murel loads on GNOME: Qt's own GNOME theme, not its GTK one, so no
GTK, no GIO modules (gvfs among them) and no accessibility bridge are
mapped, unless the user names a theme."""

import time
import unittest

from gnome_desk import GnomeDesk, missing
from murel_e2e import DeskTest, ini_text

# What Qt's GTK theme brings; gvfs's client is what waits on gvfsd.
GTK_STACK = ("libqgtk3.so", "libgtk-3.so", "libgdk-3.so", "/gio/modules/", "libgvfs",
             "libatk-bridge")


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1] for line in f if "/" in line}


@unittest.skipIf(missing(), missing())
class GnomeThemeTest(DeskTest):
    def test_qt_takes_no_gtk_on_gnome_unless_the_user_names_a_theme(self):
        desk = GnomeDesk(ini_text())
        self.addCleanup(desk.close)
        for theme, gtk_expected in ((None, False), ("gtk3", True)):
            with self.subTest(QT_QPA_PLATFORMTHEME=theme):
                proc = desk.launch(env={"QT_QPA_PLATFORMTHEME": theme})
                try:
                    # The theme is made with the application; the tray icon's
                    # first painting comes after.
                    time.sleep(1)
                    found = sorted(p for p in mapped(proc.pid) if any(n in p for n in GTK_STACK))
                    if gtk_expected:
                        self.assertTrue(any("libgtk-3.so" in p for p in found), found)
                    else:
                        self.assertEqual(found, [])
                finally:
                    proc.terminate()
                    proc.wait(10)


if __name__ == "__main__":
    unittest.main()
