#!/usr/bin/env python3
"""Murel's memory on headless GNOME beside headless sway, in one run.

    bench/gnome/desk-memory.py [PROGRAM [ROUNDS [NAME=VAR=VALUE...]]]

Each round starts Murel (PROGRAM, default build/murel) once in a private
GNOME session (scripts/session.sh --gnome, its extension enabled, as
tests/gnome starts it) and once in a private sway session, each with its
configuration present, and reads /proc/PID/smaps_rollup (Rss, Pss,
Private_Dirty, Anonymous) 10 s after the start (at rest), 3 s after the panel opened at
the corner and closed again, and, on GNOME, 3 s after the settings dialog
opened from the tray menu (the menu's dbusmenu event, as the top bar sends
it). NAME=VAR=VALUE adds a GNOME variant with that variable in Murel's
environment (theme=QT_QPA_PLATFORMTHEME=gtk3, say). Prints the medians of
ROUNDS (3) and Private_Dirty of every round, MiB. Where the desk's copy of
the program lies on a tmpfs (as in scripts/debian-root.sh's root), its
pages count as Private_Dirty; Anonymous leaves them out. Run it with the system's
python3, which has python3-gi.
"""
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "tests", "gnome"),
                os.path.join(ROOT, "tests", "wayland")]

# The tests' virtual pointer, for sway.
os.environ.setdefault("MUREL_VPOINTER", os.path.join(ROOT, "build", "tests", "wayland",
                                                     "murel_vpointer"))

from gi.repository import GLib  # noqa: E402

import murel_e2e  # noqa: E402
from gnome_desk import MUREL_NAME, GnomeDesk, missing  # noqa: E402
from murel_e2e import ini_text, wait_until  # noqa: E402
from wayland_desk import WaylandDesk  # noqa: E402

FIELDS = ("Rss", "Pss", "Private_Dirty", "Anonymous")
SETTLE = 3


def reading(pid, label=""):
    # MUREL_SMAPS_DIR keeps each reading's whole smaps, to see where it goes.
    keep = os.environ.get("MUREL_SMAPS_DIR")
    if keep and label:
        with open("/proc/%d/smaps" % pid) as f, \
                open(os.path.join(keep, "%d-%s" % (pid, label.replace(" ", "-"))), "w") as out:
            out.write(f.read())
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            name, _, rest = line.partition(":")
            if name in FIELDS:
                figures[name] = int(rest.split()[0]) / 1024
    return figures


def menu_entries(layout):
    ident, props, children = layout
    found = [(ident, props.get("label", ""))]
    for child in children:
        found += menu_entries(child)
    return found


def open_dialog(desk):
    owner = desk.owner(MUREL_NAME)
    (_, layout) = desk.call(owner, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                            "(iias)", (0, -1, []))
    ident = next(i for i, label in menu_entries(layout) if label.startswith("設定"))
    desk.call(owner, "/MenuBar", "com.canonical.dbusmenu", "Event", "(isvu)",
              (ident, "clicked", GLib.Variant("s", ""), 0))


def written_back():
    # The desk's fresh copy of the program is dirty in the page cache until
    # written back, and would count as the program's private memory.
    os.sync()


def gnome_round(program_env):
    desk = GnomeDesk(ini_text())
    try:
        written_back()
        desk.mousemove(960, 600)
        proc = desk.launch(env=program_env)
        time.sleep(10)
        figures = {"at rest": reading(proc.pid, "gnome-at-rest")}
        desk.mousemove(0, 0)
        wait_until(lambda: desk.shown("murel-surface-0"), 5, "the panel")
        time.sleep(0.5)
        desk.mousemove(960, 600)
        wait_until(lambda: not desk.shown("murel-surface-0"), 5, "the panel closed")
        time.sleep(SETTLE)
        figures["after the panel"] = reading(proc.pid)
        open_dialog(desk)
        time.sleep(SETTLE)
        figures["the dialog open"] = reading(proc.pid)
        return figures
    finally:
        desk.close()


def sway_round(program_env):
    desk = WaylandDesk(ini_text())
    try:
        written_back()
        desk.mousemove(900, 600)
        proc = desk.launch(env=program_env)
        time.sleep(10)
        figures = {"at rest": reading(proc.pid, "sway-at-rest")}
        desk.mousemove(0, 0)
        desk.wait_log(proc, "panel surface at", "the panel")
        time.sleep(0.5)
        desk.mousemove(900, 600)
        time.sleep(0.5 + SETTLE)
        figures["after the panel"] = reading(proc.pid)
        return figures
    finally:
        desk.close()


def main():
    if missing():
        raise SystemExit(missing())
    args = [a for a in sys.argv[1:] if "=" not in a]
    variants = [("GNOME", gnome_round, {})]
    for arg in (a for a in sys.argv[1:] if "=" in a):
        name, var, value = arg.split("=", 2)
        variants.append(("GNOME, " + name, gnome_round, {var: value}))
    variants.append(("sway", sway_round, {}))
    murel_e2e.PROGRAM = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build", "murel")
    rounds = int(args[1]) if len(args) > 1 else 3
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    results = {name: [] for name, _, _ in variants}
    for _ in range(rounds):
        for name, run, env in variants:
            results[name].append(run(env))
    print("| desktop | when | Rss | Pss | Private_Dirty | Anonymous |")
    print("|---|---|---:|---:|---:|---:|")
    for name, _, _ in variants:
        rows = results[name]
        for stage in rows[0]:
            print("| %s | %s | %s |" % (name, stage, " | ".join(
                "%.1f" % statistics.median(r[stage][f] for r in rows) for f in FIELDS)))
    print("\nPrivate_Dirty of every round, MiB:")
    for name, _, _ in variants:
        for stage in results[name][0]:
            print("  %s, %s: %s" % (name, stage, " ".join(
                "%.2f" % r[stage]["Private_Dirty"] for r in results[name])))
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg(), flush=True)


if __name__ == "__main__":
    main()
