#!/usr/bin/env bash
# Makes the README's screenshots from the real program in a private Xvfb
# desktop: the built-in panel (also at 2x), the sample skin the build puts at
# img/, the hidden-mode indicator, the settings dialog and the tray menu as
# xfce4-panel draws it.
#
#   scripts/screenshots.sh [PROGRAM [OUTPUT_DIR]]   default: build/murel docs/screenshots
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/murel}")
out=$(mkdir -p "${2:-$root/docs/screenshots}" && cd "${2:-$root/docs/screenshots}" && pwd)
[ -x "$program" ] || { echo "screenshots.sh: $program is not built" >&2; exit 1; }

MUREL_PROGRAM=$program OUT=$out PYTHONPATH="$root/tests/e2e" python3 - <<'PY'
import os
import re
import subprocess
import time

from murel_e2e import Desk, ini_text, wait_until

OUT = os.environ["OUT"]
MARGIN = 8


def shoot(desk, name, x, y, w, h):
    path = os.path.join(OUT, name)
    subprocess.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (w + 2 * MARGIN, h + 2 * MARGIN, x - MARGIN, y - MARGIN),
                    "+repage", path], env=desk.env, check=True)
    print(path)


def panel(name, env=None, **keys):
    desk = Desk(ini_text(AlwaysShow=1, Left=40, Top=40, **keys))
    try:
        desk.env.update(env or {})
        desk.launch()
        desk.set_volume(60)
        w = wait_until(desk.panel_shown, 10, "the panel")
        desk.mousemove(900, 700)
        wait_until(lambda: desk.panel_shown(), 5, "the panel")
        shoot(desk, name, w.x, w.y, w.width, w.height)
    finally:
        desk.close()


panel("panel.png")
panel("panel-2x.png", {"QT_SCALE_FACTOR": "2"})
panel("skin.png", UseSkin=1)

desk = Desk(ini_text(HideMode=1))
try:
    desk.launch()
    desk.set_volume(42)
    desk.mousemove(200, 200)
    desk.keydown("ctrl")
    w = wait_until(lambda: (i := desk.indicator()) and i.mapped and i, 10, "the indicator")
    shoot(desk, "indicator.png", w.x, w.y, w.width, w.height + 12)
    desk.keyup("ctrl")
finally:
    desk.close()

desk = Desk()
try:
    desk.launch()
    icon = desk.tray_icons()[0]
    desk.mousemove(icon.x + icon.width // 2, icon.y + icon.height // 2)
    desk.click(1)
    wait_until(desk.popup_menu, 10, "the tray menu")
    desk.run("xdotool", "key", "s")
    dialog = wait_until(lambda: (d := desk.top_level("設定")) and d.mapped and d, 10,
                        "the settings dialog")
    frame = dialog.parent if dialog.parent is not None else dialog
    shoot(desk, "settings.png", frame.x, frame.y, frame.width, frame.height)
finally:
    desk.close()


def mapped_tops(desk):
    return {w.id: w for w in desk.tree()
            if w.parent is None and w.width > 40 and w.height > 40 and desk.is_mapped(w)}


desk = Desk(dbus=True, tray="xfce")
try:
    proc = desk.launch(wait=False)

    def registered():
        out = desk.run("dbus-send", "--session", "--print-reply",
                       "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get",
                       "string:org.kde.StatusNotifierWatcher",
                       "string:RegisteredStatusNotifierItems", check=False)
        return re.search(r"StatusNotifierItem-%d-" % proc.pid, out)

    wait_until(registered, 15, "the icon on xfce4-panel")
    panel_window = next(w for w in desk.tree()
                        if w.klass == '"xfce4-panel" "Xfce4-panel"' and w.width >= 1000)
    time.sleep(0.5)
    before = mapped_tops(desk)
    desk.mousemove(13, panel_window.y + panel_window.height // 2)
    desk.click(3)
    menu = wait_until(lambda: next((w for i, w in mapped_tops(desk).items() if i not in before),
                                   None), 10, "the menu on xfce4-panel")
    time.sleep(0.5)
    bottom = panel_window.y + panel_window.height
    shoot(desk, "tray-menu-xfce.png", MARGIN, menu.y, max(menu.x + menu.width, 200) - MARGIN,
          bottom - menu.y - MARGIN)
finally:
    desk.close()
PY
