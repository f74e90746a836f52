"""What a user does in the settings dialog and its folder browser, on a desk
started with a11y=True: the widgets are found by role and name through
accessibility (widgets.py) and clicked where they are shown."""

import json
import os
import subprocess

from murel_e2e import wait_until

WIDGETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "widgets.py")
PYTHON = "/usr/bin/python3"  # the one with the GObject bindings
DIALOG = "設定"
BROWSER = "フォルダの参照"


def widgets(desk, title):
    """The widgets of the window titled title, in tree order; [] while it
    is not there."""
    done = subprocess.run([PYTHON, WIDGETS, title], env=desk.env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=30)
    if done.returncode == 1 and not done.stderr:
        return []
    if done.returncode != 0:
        raise AssertionError("widgets.py %s failed (%d): %s"
                             % (title, done.returncode, done.stderr.decode(errors="replace")))
    return json.loads(done.stdout)


def widget(desk, title, role, name, timeout=10):
    """The shown widget of that role and name, once it is there."""
    def shown():
        for w in widgets(desk, title):
            if w["role"] == role and w["name"] == name and "showing" in w["states"] \
                    and w["width"] > 0:
                return w
        return None
    return wait_until(shown, timeout, "%s %r in %s" % (role, name, title), interval=0.1)


def click(desk, title, role, name):
    w = widget(desk, title, role, name)
    desk.mousemove(w["x"] + w["width"] // 2, w["y"] + w["height"] // 2)
    desk.click(1)


def open_settings(desk):
    """設定 from the tray menu; the dialog's window once it has come to rest."""
    icon = desk.tray_icons()[0]
    desk.mousemove(icon.x + icon.width // 2, icon.y + icon.height // 2)
    desk.click(1)
    wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
    desk.run("xdotool", "key", "s")
    return desk.resting_top_level(DIALOG)


def open_browser(desk):
    """参照; the browser's window once it has come to rest."""
    click(desk, DIALOG, "push button", "参照")
    return desk.resting_top_level(BROWSER)


def choose_folder(desk, name):
    """Chooses the folder of that name in the open browser, with OK."""
    click(desk, BROWSER, "table cell", name)
    wait_until(lambda: any(w["name"] == name and "selected" in w["states"]
                           for w in widgets(desk, BROWSER)), 5, "%s selected" % name)
    click(desk, BROWSER, "push button", "OK")
    wait_until(lambda: desk.top_level(BROWSER) is None, 5, "the browser to close")


def net_wm_state(desk, window):
    """The _NET_WM_STATE atoms of a window."""
    out = desk.run("xprop", "-id", str(window.id), "_NET_WM_STATE")
    return [atom.strip() for atom in out.partition("=")[2].split(",") if atom.strip()]
