"""Nothing that no one watches waits on a box, and what the program writes
it reads back: an end by signal with the configuration unwritable, a skin
that cannot be read at start, root's way to its configuration, a file just
under the size limit, a skin folder whose name is no UTF-8.

The mounts (a read-only folder that binds root too, a full disk) are made
in a mount namespace of this process's own, so none outlives it."""

import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time

from murel_e2e import DeskTest, ini_text, wait_until

PANEL = (256, 78)
ROOT = os.geteuid() == 0
LIMIT = 1 << 20


def setUpModule():
    if not ROOT:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newns, ms_rec, ms_private = 0x00020000, 0x4000, 1 << 18
    if libc.unshare(clone_newns) != 0:
        raise OSError(ctypes.get_errno(), "no mount namespace of the tests' own")
    # The mounts are made in the temporary folder; in a chroot "/" is no
    # mount point, and the one that holds that folder is made private instead.
    holder = tempfile.gettempdir()
    while not os.path.ismount(holder):
        holder = os.path.dirname(holder)
    for point in dict.fromkeys(("/", holder)):
        if libc.mount(b"none", point.encode(), None, ms_rec | ms_private, None) == 0:
            return
    raise OSError(ctypes.get_errno(), "the temporary folder's mounts cannot be made private")


def bitmap(width, height, rgb=(200, 40, 40)):
    """A 24-bit BMP filled with one colour."""
    row = bytes(rgb[::-1]) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def mount(*args):
    subprocess.run(["mount", *args], check=True)


class BusWatch:
    """dbus-monitor on the session's bus, for the notifications sent."""

    def __init__(self, test, desk):
        self.path = os.path.join(desk.tmp, "notifications.log")
        out = open(self.path, "wb")
        self.proc = subprocess.Popen(
            ["dbus-monitor", "--session",
             "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
            env=desk.env, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        out.close()
        test.addCleanup(self.stop)
        wait_until(lambda: os.path.getsize(self.path) > 0, 5, "dbus-monitor to listen")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)

    def text(self):
        with open(self.path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def notified(self, part):
        return wait_until(lambda: "member=Notify" in (t := self.text()) and part in t and t, 5,
                          lambda: "a notification with %r; seen:\n%s" % (part, self.text()))


class UnwritableEndTest(DeskTest):
    # The mounts are undone before the desks' folders go: cleanups run last
    # in, first out, and each mount's comes after its desk's.
    def prepare(self, desk, case, old):
        """Makes the configuration unwritable for case; returns a callable
        that reads what stands in the file's place afterwards."""
        if case == "a FIFO in its place":
            os.mkfifo(desk.ini_path)
            return lambda: "FIFO" if os.path.exists(desk.ini_path) and not os.path.isfile(
                desk.ini_path) else "gone"
        if case == "a read-only folder":
            with open(desk.ini_path, "w", encoding="utf-8") as f:
                f.write(old)
            if ROOT:  # permission bits do not bind root; a read-only mount does
                mount("--bind", desk.app_dir, desk.app_dir)
                mount("-o", "remount,bind,ro", desk.app_dir)
                self.addCleanup(subprocess.run, ["umount", "-l", desk.app_dir])
            else:
                os.chmod(desk.app_dir, 0o555)
                self.addCleanup(os.chmod, desk.app_dir, 0o755)
        if case == "a full disk":
            # The program's copy on a small tmpfs, the configuration beside it,
            # the rest of the space taken.
            full = os.path.join(desk.tmp, "full")
            os.makedirs(full)
            need = sum(os.path.getsize(os.path.join(desk.app_dir, n))
                       for n in os.listdir(desk.app_dir) if os.path.isfile(
                           os.path.join(desk.app_dir, n))) + (4 << 20)
            mount("-t", "tmpfs", "-o", "size=%d,mode=0755" % need, "murel-e2e", full)
            self.addCleanup(subprocess.run, ["umount", "-l", full])
            for name in os.listdir(desk.app_dir):
                source = os.path.join(desk.app_dir, name)
                (shutil.copytree if os.path.isdir(source) else shutil.copy2)(
                    source, os.path.join(full, name))
            desk.app_dir, desk.program = full, os.path.join(full, "murel")
            desk.ini_path = os.path.join(full, "murel.ini")
            with open(desk.ini_path, "w", encoding="utf-8") as f:
                f.write(old)
            with open(os.path.join(full, "filler"), "wb") as f:
                try:
                    while True:
                        f.write(b"\0" * 65536)
                        f.flush()
                except OSError:
                    pass
            # What a small write could still take, byte by byte.
            with open(os.path.join(full, "crumbs"), "wb", buffering=0) as f:
                try:
                    while True:
                        f.write(b"\0")
                except OSError:
                    pass
        return desk.read_ini

    def test_sigterm_with_the_configuration_unwritable_ends_within_2_s_and_keeps_it(self):
        old = ini_text(ShowCount=300, AlwaysShow=0, Unknown="kept")
        for case in ("a FIFO in its place", "a read-only folder", "a full disk"):
            with self.subTest(case=case):
                if case == "a full disk" and not ROOT:
                    self.skipTest("only root can mount a small tmpfs")
                desk = self.desk(launch=False, dbus=True)
                watch = BusWatch(self, desk)
                read = self.prepare(desk, case, old)
                before = read()
                proc = desk.launch()
                start = time.monotonic()
                proc.send_signal(signal.SIGTERM)
                try:
                    status = proc.wait(5)
                except subprocess.TimeoutExpired:
                    self.fail("murel still runs 5 s after SIGTERM")
                self.assertLess(time.monotonic() - start, 2.0, "the end took too long")
                self.assertEqual(status, 0)
                self.assertEqual(read(), before)
                self.assertIn("に書き込めません", desk.log())
                watch.notified(os.path.basename(desk.ini_path) + " に書き込めません")


    def test_every_other_unwatched_end_with_the_configuration_unwritable_ends_at_once(self):
        for how, status in (("SIGINT", 0), ("SIGHUP", 0), ("the display killed", 3)):
            with self.subTest(end=how):
                desk = self.desk(launch=False)
                read = self.prepare(desk, "a FIFO in its place", None)
                proc = desk.launch()
                start = time.monotonic()
                if how.startswith("SIG"):
                    proc.send_signal(getattr(signal, how))
                else:
                    desk.kill_display()
                try:
                    self.assertEqual(proc.wait(5), status)
                except subprocess.TimeoutExpired:
                    self.fail("murel still runs 5 s after %s" % how)
                self.assertLess(time.monotonic() - start, 2.0, "the end took too long")
                self.assertEqual(read(), "FIFO")
                self.assertIn("に書き込めません", desk.log())


class StartSkinTest(DeskTest):
    def test_a_skin_that_cannot_be_read_at_start_holds_neither_the_tray_icon_nor_the_corner(self):
        for case in ("Setting.ini is a FIFO", "BackGround.bmp is no bitmap"):
            with self.subTest(case=case):
                desk = self.desk(launch=False, dbus=True)
                watch = BusWatch(self, desk)
                skin = os.path.join(desk.tmp, "skin")
                os.makedirs(skin)
                if case.startswith("Setting.ini"):
                    os.mkfifo(os.path.join(skin, "Setting.ini"))
                    broken = "Setting.ini"
                else:
                    with open(os.path.join(skin, "BackGround.bmp"), "wb") as f:
                        f.write(b"BM" + b"\x07" * 100)
                    broken = "BackGround.bmp"
                with open(desk.ini_path, "w", encoding="utf-8") as f:
                    f.write(ini_text(UseSkin=1, SkinDir=skin + "/"))
                # The tray icon docks (launch waits for it) with no one
                # answering anything.
                desk.launch()
                desk.mousemove(0, 0)
                self.assertPanelAt(desk, (0, 0) + PANEL)
                shown = [w for w in desk.windows() if w.mapped]
                self.assertEqual([w.geometry for w in shown], [(0, 0) + PANEL],
                                 "a window besides the panel: %r" % shown)
                self.assertIn(broken, desk.log())
                watch.notified(broken)
                self.assertEqual(desk.stop_program(), 0)


class RootPathTest(DeskTest):
    """sudo -E: root with the XDG_CONFIG_HOME of a user, who planted a link
    on the way to a folder of root's (the program's own, say, where a file
    would win for every user)."""

    def test_root_writes_nothing_through_a_link_planted_at_any_level(self):
        if not ROOT:
            self.skipTest("only root's writes are limited")
        desk = self.desk(launch=False)
        # Root's copy keeps no file beside it: the folder is read-only, so
        # the configuration is the one under XDG_CONFIG_HOME.
        mount("--bind", desk.app_dir, desk.app_dir)
        mount("-o", "remount,bind,ro", desk.app_dir)
        self.addCleanup(subprocess.run, ["umount", "-l", desk.app_dir])
        levels = ["home", "home/me", "home/me/.config", "home/me/.config/murel",
                  "home/me/.config/murel/murel.ini"]
        for level, planted in enumerate(levels):
            with self.subTest(link=planted):
                base = os.path.join(desk.tmp, "r%d" % level)
                decoy = os.path.join(desk.tmp, "decoy%d" % level)
                rest = "/".join(levels[-1].split("/")[len(planted.split("/")):])
                link = os.path.join(base, planted)
                os.makedirs(os.path.dirname(link), exist_ok=True)
                if planted.endswith(".ini"):
                    os.makedirs(decoy)
                    target = os.path.join(decoy, "murel.ini")
                    with open(target, "w", encoding="utf-8") as f:
                        f.write(ini_text(ShowCount=300))
                else:
                    target = decoy
                    os.makedirs(os.path.join(decoy, os.path.dirname(rest)), exist_ok=True)
                os.symlink(target, link)
                os.lchown(link, 65534, 65534)  # nobody's, not root's
                before = {p: open(p, "rb").read() for p in self.files(decoy)}
                self.assertEqual(len(before), 1 if planted.endswith(".ini") else 0)
                proc = desk.launch(env={"XDG_CONFIG_HOME": os.path.join(base, "home/me/.config")})
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(proc.wait(5), 0)
                self.assertEqual({p: open(p, "rb").read() for p in self.files(decoy)}, before)
                self.assertRegex(desk.log(proc), r"cannot write .*: running as root, it is not "
                                 r"written through|symbolic link, which root does not write")

    def files(self, folder):
        """The program's own files under folder. (The sound library makes
        its cookie, pulse/cookie, in XDG_CONFIG_HOME wherever that leads:
        not the program's write.)"""
        return sorted(os.path.join(d, n) for d, _, names in os.walk(folder) for n in names
                      if re.fullmatch(r"murel\.ini|\.murel\.ini\.partial-.*", n))


class ReadBackTest(DeskTest):
    def test_a_file_of_1048500_bytes_survives_a_start_and_an_exit_and_is_read_next(self):
        keys = "[Setting]\nAlwaysShow=1\nLeft=300\nTop=200\n"
        comment = "; kept\n; " + "x" * (1048500 - len(keys) - 10) + "\n"
        text = comment + keys
        self.assertEqual(len(text.encode()), 1048500)
        desk = self.desk(text)
        self.assertPanelAt(desk, (300, 200) + PANEL)
        self.assertEqual(desk.stop_program(), 0)
        with open(desk.ini_path, "rb") as f:
            self.assertEqual(f.read(), text.encode(), "the file changed")
        self.assertRegex(desk.log(), r"would be \d+ bytes, larger than the %d" % LIMIT)
        desk.launch()
        self.assertPanelAt(desk, (300, 200) + PANEL)

    def test_a_skin_folder_whose_name_is_no_utf8_is_found_and_written_back_as_it_was(self):
        desk = self.desk(launch=False)
        skin = os.path.join(os.fsencode(desk.tmp), b"\xff\xfe\xc3(") + b"/"
        os.makedirs(skin)
        with open(skin + b"BackGround.bmp", "wb") as f:
            f.write(bitmap(300, 100))
        line = b"SkinDir=" + skin + b"\n"
        with open(desk.ini_path, "wb") as f:
            f.write(b"[Setting]\nUseSkin=1\n" + line)
        desk.launch()
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0, 300, 100))
        self.assertEqual(desk.stop_program(), 0)
        with open(desk.ini_path, "rb") as f:
            written = f.read()
        self.assertIn(line, written)
        self.assertEqual(re.findall(rb"SkinDir=.*\n", written), [line])
