"""Packagers' builds: the program configured with -DMUREL_WAYLAND=OFF
-DBUILD_TESTING=OFF where neither Wayland's, libinput's nor GoogleTest's
development packages can be found, and the RPM of packaging/rpm/murel.recipe
built by rpmbuild and checked by rpmlint."""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from murel_e2e import ROOT
from wayland_desk import WaylandDesk

RECIPE = os.path.join(ROOT, "packaging", "rpm", "murel.recipe")
MACROS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rpm-macros")
RPMLINT_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rpmlint.toml")


def run(cmd, **kw):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, **kw)
    return done.returncode, done.stdout.decode(errors="replace")


def scratch(test):
    path = tempfile.mkdtemp(prefix="murel-build-")
    test.addCleanup(shutil.rmtree, path, True)
    return path


# ccache's settings for a build of a tree whose root is base, as
# scripts/test.sh builds build/ (keep the two alike): paths in the key
# relative to base, the build folder and locale left out. A build folder one
# level below its tree's root then finds the objects of build/ wherever
# their flags and sources are the same, which is nearly all of them.
CCACHE_SLOPPINESS = "pch_defines,time_macros,include_file_mtime,include_file_ctime,locale"


def cached_build_env(base, env=None):
    env = dict(os.environ if env is None else env)
    if shutil.which("ccache"):
        env.update(CMAKE_C_COMPILER_LAUNCHER="ccache", CMAKE_CXX_COMPILER_LAUNCHER="ccache",
                   CCACHE_BASEDIR=base, CCACHE_NOHASHDIR="true",
                   CCACHE_SLOPPINESS=CCACHE_SLOPPINESS)
    return env


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(murel VERSION (\S+)", f.read()).group(1)


class WithoutWaylandTest(unittest.TestCase):
    def hidden_pkgconfig(self, tmp):
        """A pkg-config folder with every package of the system's but
        Wayland's and libinput's, as on a machine without them."""
        folder = os.path.join(tmp, "pkgconfig")
        os.mkdir(folder)
        _, path = run(["pkg-config", "--variable", "pc_path", "pkg-config"])
        for d in path.strip().split(":"):
            for pc in glob.glob(os.path.join(d, "*.pc")):
                name = os.path.basename(pc)
                if not re.match(r"(wayland|libinput)", name) and \
                        not os.path.exists(os.path.join(folder, name)):
                    os.symlink(pc, os.path.join(folder, name))
        return folder

    def test_builds_without_wayland_and_tests_and_says_so_on_wayland(self):
        tmp = scratch(self)
        # Beside build/ (ignored by git as it is), so that the compiler
        # cache gives this build the objects the two have in common.
        build = tempfile.mkdtemp(prefix="build-x11-", dir=ROOT)
        self.addCleanup(shutil.rmtree, build, True)
        env = cached_build_env(ROOT, dict(os.environ, PKG_CONFIG_LIBDIR=self.hidden_pkgconfig(tmp),
                                          PKG_CONFIG_PATH=""))
        configure = ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DMUREL_WAYLAND=OFF",
                     "-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                     "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"]
        status, text = run(configure, env=env)
        self.assertEqual(status, 0, text)
        status, text = run(["nice", "-n", "5", "cmake", "--build", build, "--target", "murel"], env=env)
        self.assertEqual(status, 0, text[-4000:])

        program = os.path.join(build, "murel")
        _, dynamic = run(["readelf", "-d", program])
        needed = re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic)
        self.assertIn("libQt6Widgets.so.6", needed)
        self.assertEqual([n for n in needed if re.search("wayland|gtest|libinput", n)], [])
        modules = [os.path.join(d, f) for d, _, files in os.walk(build) for f in files
                   if "wayland" in f and f.endswith(".so")]
        self.assertEqual(modules, [])
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            cache = f.read()
        # Neither was even looked for.
        for name in ("GTest_DIR", "__pkg_config_checked_WAYLAND", "__pkg_config_checked_LIBINPUT"):
            self.assertNotIn(name, cache)

        if os.geteuid() != 0:
            return  # the headless compositor runs as nobody, which needs root
        desk = WaylandDesk()
        self.addCleanup(desk.close)
        desk.program = program
        # No corner is armed: the tray's line, which follows the platform's
        # choice, says the program is up.
        proc = desk.launch(wait=False, env={"XDG_CONFIG_HOME": os.path.join(desk.tmp, "config")})
        desk.wait_log(proc, "murel.tray", "the program started")
        self.assertEqual(desk.stop_program(signal.SIGTERM), 0)
        self.assertEqual(desk.log().count("this build has no Wayland support"), 1, desk.log())


@unittest.skipUnless(shutil.which("rpmbuild"), "rpmbuild is missing (Debian package rpm)")
class RpmTest(unittest.TestCase):
    def test_recipe_builds_an_rpm_that_rpmlint_passes(self):
        top = scratch(self)
        version = project_version()
        os.makedirs(os.path.join(top, "SOURCES"))
        # The tree as a release tarball: the files git knows, new ones included.
        _, files = run(["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard"])
        files = [f for f in files.splitlines() if os.path.isfile(os.path.join(ROOT, f))]
        tarball = os.path.join(top, "SOURCES", "murel-%s.tar.gz" % version)
        status, text = run(["tar", "-czf", tarball, "-C", ROOT,
                            "--transform", "s,^,murel-%s/," % version, "--", *files])
        self.assertEqual(status, 0, text)

        # --nodeps: the build requirements are Fedora's and openSUSE's
        # names, which Debian's rpm database does not hold.
        status, text = run(["nice", "-n", "5", "rpmbuild", "-bb", "--nodeps", "--load", MACROS,
                            "--define", "_topdir " + top, RECIPE], env=cached_build_env(top))
        self.assertEqual(status, 0, text[-4000:])
        rpms = glob.glob(os.path.join(top, "RPMS", "*", "murel-%s-*.rpm" % version))
        self.assertEqual(len(rpms), 1, rpms)
        _, listing = run(["rpm", "-qlp", rpms[0]])
        for path in ("/usr/bin/murel", "/etc/xdg/autostart/murel.desktop",
                     "/usr/share/metainfo/org.murel.Murel.metainfo.xml"):
            self.assertIn(path, listing.split())
        # %license's folder is the distribution's (Fedora: /usr/share/licenses).
        self.assertRegex(listing, r"(?m)^/usr/share/\S*/murel[^/\n]*/COPYING$")
        self.assertRegex(listing, r"/usr/lib64/murel/murel-wayland\.so")
        _, fields = run(["rpm", "-qp", "--qf", "%{LICENSE}\n[%{REQUIRENAME}\n][%{SUGGESTNAME}\n]",
                         rpms[0]])
        self.assertTrue(fields.startswith("GPL-3.0-or-later"), fields)
        self.assertRegex(fields, r"(?m)^alsa-lib")
        self.assertRegex(fields, r"(?m)^libinput")
        self.assertRegex(fields, r"(?m)^qt6-qtwayland")
        for library in ("libxcb-xinput", "libxcb-record"):
            self.assertRegex(fields, r"(?m)^%s\.so\.0" % library)

        self.assertTrue(shutil.which("rpmlint"), "rpmlint is missing (Debian package rpmlint)")
        status, text = run(["rpmlint", "-c", RPMLINT_CONFIG, rpms[0]])
        errors = [line for line in text.splitlines() if ": E: " in line or
                  (": W: " in line and "licen" in line)]
        self.assertEqual(errors, [], text)
