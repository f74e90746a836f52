#!/usr/bin/env python3
"""Resident memory after first use, beside the peer tray mixers.

    after-use.py [PROGRAM [ROUNDS]]

Each program (PROGRAM, default build/murel, and the Debian peers pnmixer,
volumeicon and pasystray, installed with apt-get when missing;
MUREL_IDLE_PEERS=0 leaves them out) runs in a private desktop of its own (scripts/session.sh, with
trayer as the tray), once first and ended with SIGTERM, so that it starts
with its configuration there, then again: after 5 s of settling its popups
are opened once (murel: the panel at the corner and the tray menu; a peer:
the popup of a left click on its icon and the menu of a right click), and
after 3 s more its resident memory (/proc/PID/smaps_rollup) is read. Murel
then opens the settings dialog from the menu and closes it with OK, then
opens it again, opens its folder browser, closes both; its memory is read
before and 3 s after each (MUREL_SMAPS_DIR: a copy of
/proc/PID/smaps at each reading goes there). Prints the medians of ROUNDS (3) rounds in MiB
and the load average beside them.
"""
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import time

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")
sys.path.insert(0, E2E)
from murel_e2e import PROGRAM, Desk, wait_until  # noqa: E402

# The settings dialog's buttons, client pixels (tests/e2e/test_tray.py,
# test_screens.py).
OK_BUTTON = (192 + 37, 460 + 12)
BROWSE_BUTTON = (182, 172)
SETTLE = 3


def rss_mib(pid, label=None):
    # MUREL_SMAPS_DIR keeps each reading's whole smaps, to see where it goes.
    keep = os.environ.get("MUREL_SMAPS_DIR")
    if keep and label:
        shutil.copyfile("/proc/%d/smaps" % pid, os.path.join(keep, label.replace(" ", "-")))
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Rss:"):
                return int(line.split()[1]) / 1024
    return 0.0


def mapped_windows(desk, pid):
    own = set(int(i) for i in desk.run("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                                       check=False).split())
    return {w.id for w in desk.windows() if w.id in own and w.mapped and w.width > 8}


def click_icon(desk, proc, button):
    icon = wait_until(lambda: desk.tray_icons(proc.pid), 15, "the tray icon")[0]
    desk.mousemove(icon.x + icon.width // 2, icon.y + icon.height // 2)
    desk.click(button)


def open_and_close(desk, proc, button, before):
    """Clicks the icon, waits for a new window of the program, closes it."""
    click_icon(desk, proc, button)
    try:
        wait_until(lambda: mapped_windows(desk, proc.pid) - before, 5, "a popup")
    except AssertionError:
        print("  (no popup seen after button %d)" % button, file=sys.stderr)
    time.sleep(0.5)
    desk.run("xdotool", "key", "Escape")
    desk.mousemove(900, 600)
    desk.click(1)  # outside: closes a popup that ignores Escape
    time.sleep(0.5)


def close(desk):
    # The programs' own output goes with the progress, not into the table.
    with contextlib.redirect_stdout(sys.stderr):
        desk.close()


def started(program, args=()):
    desk = Desk(program=program)
    # A user's program has run before: its configuration is there.
    desk.launch(wait=False, args=args)
    time.sleep(4)
    desk.stop_program()
    desk.proc = None
    proc = desk.launch(wait=False, args=args)
    wait_until(lambda: desk.tray_icons(proc.pid), 15, "the tray icon")
    time.sleep(5)
    return desk, proc


def murel_round(program):
    desk, proc = started(program)
    figures = {}
    try:
        figures["idle"] = rss_mib(proc.pid, "idle")
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        time.sleep(0.5)
        desk.mousemove(900, 600)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")
        click_icon(desk, proc, 1)
        wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
        time.sleep(0.5)
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")
        time.sleep(SETTLE)
        figures["after use"] = rss_mib(proc.pid, "after use")

        def open_dialog():
            click_icon(desk, proc, 1)
            wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
            desk.run("xdotool", "key", "s")
            return desk.resting_top_level("設定")

        def close_dialog(dialog):
            desk.mousemove(dialog.x + OK_BUTTON[0], dialog.y + OK_BUTTON[1])
            desk.click(1)
            wait_until(lambda: not ((d := desk.top_level("設定")) and d.mapped), 5,
                       "the dialog to close")

        close_dialog(open_dialog())
        time.sleep(SETTLE)
        figures["after the dialog"] = rss_mib(proc.pid, "after the dialog")
        dialog = open_dialog()
        before = mapped_windows(desk, proc.pid)
        desk.mousemove(dialog.x + BROWSE_BUTTON[0], dialog.y + BROWSE_BUTTON[1])
        desk.click(1)
        wait_until(lambda: mapped_windows(desk, proc.pid) - before, 5, "the folder browser")
        time.sleep(0.5)
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: not (mapped_windows(desk, proc.pid) - before), 5, "the browser to close")
        close_dialog(dialog)
        time.sleep(SETTLE)
        figures["after the browser"] = rss_mib(proc.pid, "after the browser")
    finally:
        close(desk)
    return figures


def peer_round(program):
    desk, proc = started(program)
    try:
        idle = rss_mib(proc.pid)
        before = mapped_windows(desk, proc.pid)
        open_and_close(desk, proc, 1, before)
        open_and_close(desk, proc, 3, before)
        time.sleep(SETTLE)
        return {"idle": idle, "after use": rss_mib(proc.pid)}
    finally:
        close(desk)


def main():
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else PROGRAM
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    programs = [("murel", program, murel_round)]
    peers = {"pnmixer": "pnmixer", "volumeicon": "volumeicon-alsa", "pasystray": "pasystray"}
    missing = [package for name, package in peers.items() if not shutil.which(name)]
    if missing and os.environ.get("MUREL_IDLE_PEERS", "1") != "0":
        print("Installing %s..." % " ".join(missing), file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", *missing],
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                       stdout=sys.stderr, check=True)
    for name in peers:
        if os.environ.get("MUREL_IDLE_PEERS", "1") != "0" and shutil.which(name):
            programs.append((name, shutil.which(name), peer_round))
    load_before = "%.2f %.2f %.2f" % os.getloadavg()
    results = {name: [] for name, _, _ in programs}
    for _ in range(rounds):
        for name, path, run in programs:
            results[name].append(run(path))
    load_after = "%.2f %.2f %.2f" % os.getloadavg()
    print("| program | idle | after the popups | after the settings dialog "
          "| after the folder browser |")
    print("|---|---:|---:|---:|---:|")
    for name, _, _ in programs:
        rows = results[name]

        def med(key, rows=rows):
            values = [r[key] for r in rows if key in r]
            return "%.1f" % statistics.median(values) if values else ""

        print("| %s | %s | %s | %s | %s |" % (name, med("idle"), med("after use"),
                                             med("after the dialog"), med("after the browser")))
    print("\nEvery round (MiB, after the popups):")
    for name, _, _ in programs:
        print("  %s: %s" % (name, " ".join("%.1f" % r["after use"] for r in results[name])))
    print("Load before: %s, after: %s" % (load_before, load_after))


if __name__ == "__main__":
    main()
