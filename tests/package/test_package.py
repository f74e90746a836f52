"""The Debian package from scripts/package.sh: lintian finds no error and
nothing to say about its licence, it installs (its autostart entry among its
files), upgrades over itself, runs from /usr/bin with its configuration
in $XDG_CONFIG_HOME and the installed sample skin, and its removal leaves
nothing in /usr. And what the program says on Wayland where Qt's Wayland
platform plugin, which the package depends on, is missing."""

import glob
import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import murel_e2e
from murel_e2e import EXIT_KEYS, ROOT, DeskTest, ini_text, parse_ini, wait_until
from wayland_desk import WaylandDesk

PACKAGE = os.path.join(ROOT, "scripts", "package.sh")
SHARED = "/usr/share/murel/img/"
AUTOSTART = "/etc/xdg/autostart/murel.desktop"
METAINFO = "/usr/share/metainfo/org.murel.Murel.metainfo.xml"
GNOME_EXTENSION = "/usr/share/gnome-shell/extensions/murel@murel.org/"


def bmp_size(path):
    with open(path, "rb") as f:
        width, height = struct.unpack("<ii", f.read(26)[18:26])
    return width, abs(height)


def dpkg(*args):
    """dpkg, waiting while another package tool holds its lock."""
    deadline = time.monotonic() + 120
    while True:
        done = subprocess.run(["dpkg", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL)
        text = done.stdout.decode(errors="replace")
        if done.returncode == 0 or "lock" not in text or time.monotonic() > deadline:
            return done.returncode, text
        time.sleep(1)


def installed_version():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", "murel"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    text = done.stdout.decode()
    return text.split()[-1] if text.startswith("install ok installed") else None


@unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
class PackageTest(DeskTest):
    def build(self, out, revision):
        # The build folder of the program under test: each release has its own.
        env = dict(os.environ, MUREL_DEB_REVISION=str(revision),
                   MUREL_BUILD_DIR=os.path.dirname(os.path.abspath(murel_e2e.PROGRAM)))
        done = subprocess.run([PACKAGE, out], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
        return done.stdout.decode().strip().splitlines()[-1]

    def install(self, deb):
        status, text = dpkg("-i", deb)
        self.assertEqual(status, 0, text)

    def test_build_check_install_run_upgrade_and_remove(self):
        if installed_version() is not None:
            self.skipTest("a murel package is installed already; not ours to remove")
        out = tempfile.mkdtemp(prefix="murel-deb-")
        self.addCleanup(subprocess.run, ["rm", "-rf", out])
        first, second = self.build(out, 1), self.build(out, 2)

        lint = subprocess.run(["lintian", "--fail-on", "error", first], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        said = lint.stdout.decode(errors="replace")
        self.assertEqual(lint.returncode, 0, said)
        self.assertNotRegex(said, r"(?i)licen[cs]e|copyright")

        control = subprocess.run(["dpkg-deb", "-f", first, "Depends"], stdout=subprocess.PIPE,
                                 check=True).stdout.decode()
        self.assertIn("qt6-wayland", [d.split()[0] for d in control.split(",")])
        # The X extensions' requests come from their xcb libraries.
        for library in ("libxcb-xinput0", "libxcb-record0"):
            self.assertIn(library, [d.split()[0] for d in control.split(",")])

        self.addCleanup(dpkg, "--purge", "murel")
        self.install(first)
        files = subprocess.run(["dpkg", "-L", "murel"], stdout=subprocess.PIPE,
                               check=True).stdout.decode().split()
        self.assertIn(AUTOSTART, files)
        # The GNOME Shell extension, in the form that fits the build
        # machine's shell and in both forms beside it.
        for name in ("metadata.json", "extension.js", "core.js", "org.murel.Shell1.xml",
                     "murel.svg", "forms/43/extension.js", "forms/45/extension.js",
                     "forms/45/core.js"):
            self.assertIn(GNOME_EXTENSION + name, files)
        # It answers the installed program only, in each form.
        for form in ("", "forms/43/", "forms/45/"):
            with open(GNOME_EXTENSION + form + "metadata.json", encoding="utf-8") as f:
                self.assertEqual(json.load(f)["murel-programs"], ["/usr/bin/murel"], form)
        for check in (["appstreamcli", "validate", "--no-net", METAINFO],
                      ["desktop-file-validate", "/usr/share/applications/murel.desktop", AUTOSTART]):
            done = subprocess.run(check, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        with open(METAINFO, encoding="utf-8") as f:
            self.assertIn("<project_license>GPL-3.0-or-later</project_license>", f.read())
        with open("/usr/share/doc/murel/copyright", encoding="utf-8") as f:
            self.assertRegex(f.read(), r"(?m)^License: GPL-3\+$")
        self.install(second)
        self.assertTrue(installed_version().endswith("-2"))

        self.run_installed()
        self.assertTrue([f for f in files if f.startswith("/usr/lib/") and
                         f.endswith("/murel/murel-wayland.so")], "no Wayland module in /usr/lib")
        self.run_installed_on_wayland()

        status, text = dpkg("--remove", "murel")
        self.assertEqual(status, 0, text)
        self.assertIsNone(installed_version())
        left = [f for f in files if f.startswith("/usr/") and os.path.lexists(f)
                and not os.path.isdir(f)]
        self.assertEqual(left, [])
        self.assertFalse(os.path.exists("/usr/share/murel"))
        # The autostart entry is a configuration file: it goes with the purge.
        self.assertTrue(os.path.exists(AUTOSTART))
        status, text = dpkg("--purge", "murel")
        self.assertEqual(status, 0, text)
        self.assertFalse(os.path.exists(AUTOSTART))

    def run_installed(self):
        """/usr/bin/murel in a private desktop: the panel at the corner, the
        configuration at exit in $XDG_CONFIG_HOME, the shared sample skin."""
        desk = self.desk(launch=False)
        desk.program = "/usr/bin/murel"
        xdg = os.path.join(desk.tmp, "config")
        ini = os.path.join(xdg, "murel", "murel.ini")
        env = {"XDG_CONFIG_HOME": xdg}

        done = subprocess.run([desk.program, "--help"], stdout=subprocess.PIPE, check=True,
                              env=dict(os.environ, XDG_CONFIG_HOME=xdg, DISPLAY=""))
        self.assertIn("Configuration file: %s" % ini, done.stdout.decode())

        desk.launch(env=env)
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0, 256, 78))
        self.assertEqual(desk.stop_program(signal.SIGTERM), 0)
        with open(ini, encoding="utf-8") as f:
            pairs = parse_ini(f.read())
        self.assertEqual([k for k, _ in pairs], EXIT_KEYS)
        self.assertEqual(dict(pairs)["SkinDir"], SHARED)
        self.assertFalse(os.path.exists("/usr/bin/murel.ini"), "root wrote beside the program")

        with open(ini, "w", encoding="utf-8") as f:
            f.write(ini_text(UseSkin=1))
        desk.proc = None
        desk.launch(env=env)
        desk.mousemove(600, 400)
        desk.mousemove(0, 0)
        self.assertPanelAt(desk, (0, 0) + bmp_size(SHARED + "BackGround.bmp"))
        self.assertEqual(desk.stop_program(), 0)
        self.assertNotIn("Error", desk.log())

    def run_installed_on_wayland(self):
        """On headless sway /usr/bin/murel finds its Wayland module in the
        installed library folder: the corner is armed."""
        desk = WaylandDesk()
        self.addCleanup(desk.close)
        desk.program = "/usr/bin/murel"
        desk.launch(env={"XDG_CONFIG_HOME": os.path.join(desk.tmp, "config")})
        self.assertEqual(desk.stop_program(signal.SIGTERM), 0)
        self.assertNotIn("Wayland module", desk.log())


@unittest.skipUnless(os.geteuid() == 0, "hiding Qt's plugins in a mount namespace needs root")
class WithoutQtWaylandTest(unittest.TestCase):
    """The program started as from a menu (no QT_QPA_PLATFORM) on a Wayland
    session whose Qt has no Wayland platform plugin: Qt's platform folder
    is replaced, for the program alone, by a copy without it."""

    def desk(self, **options):
        desk = WaylandDesk(**options)
        self.addCleanup(desk.close)
        return desk

    def launch_without_plugin(self, desk, **env):
        folders = glob.glob("/usr/lib/*/qt6/plugins/platforms")
        self.assertEqual(len(folders), 1, folders)
        hidden = os.path.join(desk.tmp, "platforms")
        os.mkdir(hidden)
        for plugin in glob.glob(os.path.join(folders[0], "*.so")):
            if "wayland" not in os.path.basename(plugin):
                shutil.copy(plugin, hidden)
        program = desk.program
        desk.program = shutil.which("unshare")
        # The mount must not reach the machine: unshare makes every mount
        # private where one is shared. It cannot in a chroot, whose root is no
        # mount point; scripts/debian-root.sh's mounts are all private.
        with open("/proc/self/mountinfo", encoding="utf-8") as f:
            shared = any(" shared:" in line.split(" - ")[0] for line in f)
        return desk.launch(wait=False, env=dict(env, QT_QPA_PLATFORM=None), args=[
            "--mount", "--propagation", "private" if shared else "unchanged",
            "sh", "-c",
            'mount --bind "$1" "$2" && exec "$3"', "sh", hidden, folders[0], program])

    def test_without_an_x_display_it_ends_saying_what_to_install(self):
        desk = self.desk()
        proc = self.launch_without_plugin(desk, DISPLAY=None)
        # Qt itself would abort (SIGABRT) in the application's constructor.
        self.assertEqual(proc.wait(15), 1, desk.log(proc))
        self.assertIn("Qt's Wayland platform plugin is not installed (the package qt6-wayland",
                      desk.log(proc))

    def test_on_xwayland_its_warning_names_the_package_not_a_platform(self):
        desk = self.desk(xwayland=True)
        proc = self.launch_without_plugin(desk)
        # The tray's line, which follows the platform's choice, says the program is up.
        desk.wait_log(proc, "murel.tray", "the program started")
        log = desk.log(proc)
        self.assertIn("Wayland platform plugin, which would run Murel as a Wayland program, is "
                      "not installed (the package qt6-wayland", log)
        self.assertNotIn("QT_QPA_PLATFORM", log)
        self.assertEqual(desk.stop_program(signal.SIGTERM), 0, desk.log(proc))
