#!/usr/bin/env python3
"""Memory at rest and after each popup, as the machine pays it, beside
the peer tray mixers and a bare Qt tray.

    after-use.py [PROGRAM [ROUNDS [NAME=PROGRAM...]]]

Each program (PROGRAM, default build/murel; NAME=PROGRAM adds another build
of murel; the Debian peers pnmixer, volumeicon and pasystray, installed with
apt-get when missing; the bare Qt tray build/bench/baseline/idle_baseline;
MUREL_IDLE_PEERS=0 leaves the peers out) runs in a private desktop of its
own (scripts/session.sh, trayer as the tray), once first and ended with
SIGTERM, so that it starts with its configuration there, then again in a
memory cgroup of its own, pinned to two cores (MUREL_BENCH_CPUS, "2,3").
After 5 s of settling it is read at rest; then its popups open and close one
after the other, each read 3 s after it closed: murel's panel at the corner,
its tray menu, the settings dialog (closed with OK) and the folder browser
(opened from the dialog again, both closed); a peer's popup of a left click
on its icon and menu of a right click.

Each reading: Rss, Pss and Private_Dirty from /proc/PID/smaps_rollup (with
Anonymous), and the cgroup's charge (memory.usage_in_bytes: the process's
anonymous memory, the page cache it was first to read, kernel memory it
caused; pages of files already cached by others are not charged to it).
MUREL_SMAPS_DIR keeps a copy of /proc/PID/smaps at each reading. Prints the
medians of ROUNDS (3) rounds in MiB and the load average.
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
FIGURES = ("Rss", "Pss", "Private_Dirty", "cgroup")
MUREL_STAGES = ("at rest", "after the panel", "after the menu", "after the dialog",
                "after the browser")
PEER_STAGES = ("at rest", "after the left click", "after the menu")


def own_memory_cgroup():
    """The memory cgroup this process is in (v1 or v2), where children may
    be made; None where there is none to write."""
    with open("/proc/self/cgroup") as f:
        lines = [line.rstrip("\n").split(":", 2) for line in f]
    for _, controllers, path in lines:
        if "memory" in controllers.split(","):
            folder = "/sys/fs/cgroup/memory" + path
            if os.access(folder, os.W_OK):
                return folder, "memory.usage_in_bytes"
    for _, controllers, path in lines:
        if controllers == "":
            folder = "/sys/fs/cgroup" + path
            if os.path.exists(os.path.join(folder, "memory.current")) and os.access(folder, os.W_OK):
                return folder, "memory.current"
    return None, None


CGROUP_PARENT, CGROUP_CHARGE = own_memory_cgroup()


class Cgroup:
    """A memory cgroup made for one program; the wrapper script enters it
    before it execs the program, so everything the program charges is here."""
    count = 0

    def __init__(self):
        Cgroup.count += 1
        self.path = os.path.join(CGROUP_PARENT, "murel-bench-%d-%d" % (os.getpid(), Cgroup.count))
        os.mkdir(self.path)

    def charge_mib(self):
        with open(os.path.join(self.path, CGROUP_CHARGE)) as f:
            return int(f.read()) / 1048576

    def page_cache_mib(self):
        """The part of the charge that is page cache (v1 "cache", v2 "file")."""
        with open(os.path.join(self.path, "memory.stat")) as f:
            stat = dict(line.split() for line in f)
        return int(stat.get("cache", stat.get("file", 0))) / 1048576

    def remove(self):
        for _ in range(50):
            try:
                os.rmdir(self.path)
                return
            except OSError:
                time.sleep(0.1)


def wrap(desk):
    """Makes the desk start its program through a script that enters the
    cgroup named in MUREL_BENCH_CGROUP (when set) and the given cores; the
    program keeps the script's process, so its pid is the one started."""
    real = desk.program
    desk.program = real + "-bench"
    with open(desk.program, "w") as f:
        f.write('#!/bin/sh\n'
                '[ -z "$MUREL_BENCH_CGROUP" ] || echo $$ >"$MUREL_BENCH_CGROUP/cgroup.procs" || exit 1\n'
                'exec taskset -c "${MUREL_BENCH_CPUS:-2,3}" %s "$@"\n' % real)
    os.chmod(desk.program, 0o755)


def reading(pid, cgroup, label=None):
    # MUREL_SMAPS_DIR keeps each reading's whole smaps, to see where it goes.
    keep = os.environ.get("MUREL_SMAPS_DIR")
    if keep and label:
        shutil.copyfile("/proc/%d/smaps" % pid,
                        os.path.join(keep, "%d-%s" % (pid, label.replace(" ", "-"))))
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            name, _, rest = line.partition(":")
            if name in ("Rss", "Pss", "Private_Dirty", "Anonymous"):
                figures[name] = int(rest.split()[0]) / 1024
    figures["cgroup"] = cgroup.charge_mib()
    figures["page cache"] = cgroup.page_cache_mib()
    return figures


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


def started(program, cgroup, wait_for_icon=True):
    desk = Desk(program=program)
    wrap(desk)
    # The fresh copy of the program is dirty in the page cache until written
    # back, and would count as its private memory.
    os.sync()
    # A user's program has run before: its configuration is there.
    desk.launch(wait=False)
    time.sleep(4)
    desk.stop_program()
    desk.proc = None
    proc = desk.launch(wait=False, env={"MUREL_BENCH_CGROUP": cgroup.path})
    if wait_for_icon:
        wait_until(lambda: desk.tray_icons(proc.pid), 15, "the tray icon")
    time.sleep(5)
    return desk, proc


def murel_round(program, cgroup):
    desk, proc = started(program, cgroup)
    figures = {}
    try:
        figures["at rest"] = reading(proc.pid, cgroup, "at rest")
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        time.sleep(0.5)
        desk.mousemove(900, 600)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")
        time.sleep(SETTLE)
        figures["after the panel"] = reading(proc.pid, cgroup, "after the panel")
        click_icon(desk, proc, 1)
        wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 5, "the tray menu")
        time.sleep(0.5)
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: desk.popup_menu() is None, 5, "the menu to close")
        time.sleep(SETTLE)
        figures["after the menu"] = reading(proc.pid, cgroup, "after the menu")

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
        figures["after the dialog"] = reading(proc.pid, cgroup, "after the dialog")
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
        figures["after the browser"] = reading(proc.pid, cgroup, "after the browser")
    finally:
        close(desk)
    return figures


def peer_round(program, cgroup):
    desk, proc = started(program, cgroup)
    try:
        figures = {"at rest": reading(proc.pid, cgroup)}
        before = mapped_windows(desk, proc.pid)
        open_and_close(desk, proc, 1, before)
        time.sleep(SETTLE)
        figures["after the left click"] = reading(proc.pid, cgroup)
        open_and_close(desk, proc, 3, before)
        time.sleep(SETTLE)
        figures["after the menu"] = reading(proc.pid, cgroup)
        return figures
    finally:
        close(desk)


def bare_round(program, cgroup):
    desk, proc = started(program, cgroup)
    try:
        return {"at rest": reading(proc.pid, cgroup)}
    finally:
        close(desk)


def main():
    if CGROUP_PARENT is None:
        sys.exit("after-use.py: no memory cgroup to make children in (run as root, or where "
                 "a delegated cgroup v2 has the memory controller)")
    args = sys.argv[1:]
    others = [a for a in args if "=" in a]
    args = [a for a in args if "=" not in a]
    program = os.path.abspath(args[0]) if args else PROGRAM
    rounds = int(args[1]) if len(args) > 1 else 3
    programs = [("murel", program, murel_round)]
    for other in others:
        name, path = other.split("=", 1)
        programs.append((name, os.path.abspath(path), murel_round))
    peers = {"pnmixer": "pnmixer", "volumeicon": "volumeicon-alsa", "pasystray": "pasystray"}
    with_peers = os.environ.get("MUREL_IDLE_PEERS", "1") != "0"
    missing = [package for name, package in peers.items() if not shutil.which(name)]
    if missing and with_peers:
        print("Installing %s..." % " ".join(missing), file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", *missing],
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                       stdout=sys.stderr, check=True)
    for name in peers:
        if with_peers and shutil.which(name):
            programs.append((name, shutil.which(name), peer_round))
    bare = os.path.join(os.path.dirname(program), "bench", "baseline", "idle_baseline")
    if os.path.exists(bare):
        programs.append(("a bare Qt tray", bare, bare_round))
    load_before = "%.2f %.2f %.2f" % os.getloadavg()
    results = {name: [] for name, _, _ in programs}
    for _ in range(rounds):
        for name, path, run in programs:
            cgroup = Cgroup()
            try:
                results[name].append(run(path, cgroup))
            finally:
                cgroup.remove()
    load_after = "%.2f %.2f %.2f" % os.getloadavg()

    def med(rows, stage, figure):
        return statistics.median(r[stage][figure] for r in rows)

    print("| program | when | Rss | Pss | Private_Dirty | cgroup charge |")
    print("|---|---|---:|---:|---:|---:|")
    for name, _, run in programs:
        rows = results[name]
        for stage in rows[0]:
            print("| %s | %s | %s |" % (name, stage, " | ".join(
                "%.1f" % med(rows, stage, figure) for figure in FIGURES)))
    print("\nAt rest, beside murel's (the first row in MiB):")
    print("| program | Rss | Pss | Private_Dirty | cgroup charge |")
    print("|---|---:|---:|---:|---:|")
    base = {figure: med(results["murel"], "at rest", figure) for figure in FIGURES}
    for name, _, _ in programs:
        rows = results[name]
        cells = ["%.1f" % base[f] if name == "murel" else "×%.2f" % (med(rows, "at rest", f) / base[f])
                 for f in FIGURES]
        print("| %s | %s |" % (name, " | ".join(cells)))
    print("\nEvery round, Private_Dirty / cgroup charge (of it page cache), MiB:")
    for name, _, _ in programs:
        for stage in results[name][0]:
            print("  %s, %s: %s" % (name, stage, "  ".join(
                "%.2f/%.2f (%.2f)" % (r[stage]["Private_Dirty"], r[stage]["cgroup"],
                                      r[stage]["page cache"])
                for r in results[name])))
    print("Load before: %s, after: %s" % (load_before, load_after))


if __name__ == "__main__":
    main()
