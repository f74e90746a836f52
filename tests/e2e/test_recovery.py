"""The sound server goes away under the running program: a server started
again is followed without a restart, one that never comes back leaves the
program running and idle with "-1" as the volume; a loss shows no box. A
server that stops answering (stopped, or silent from the start) costs the
user nothing: the corner, the menu and hidden mode work throughout. The
panel is in hidden mode, whose window title is the volume, so the volume is
read there."""

import os
import re
import signal
import socket
import subprocess
import threading
import time
import unittest

from murel_e2e import PANEL_BACKGROUND, SESSION, DeskTest, ini_text, wait_until
from xwindow import MapState


def has_cards():
    """A sound card beside the server would be found by the rescan instead."""
    try:
        with open("/proc/asound/cards") as f:
            return any(line[:4].strip().isdigit() for line in f)
    except FileNotFoundError:
        return False


def cpu_seconds(pid):
    """User and system time of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


@unittest.skipIf(has_cards(), "the machine has sound cards of its own")
class RecoveryTest(DeskTest):
    def start(self):
        desk = self.desk(ini_text(HideMode=1, AlwaysShow=1))
        desk.mousemove(900, 600)
        desk.set_volume(30)
        self.wait_title(desk, "30")
        return desk

    def audio(self, desk, command):
        subprocess.run([SESSION, command, desk.session], check=True, stdout=subprocess.DEVNULL)

    def title(self, desk):
        panel = desk.top_level(r"-?\d+")
        return panel.name if panel else None

    def wait_title(self, desk, text, timeout=5):
        wait_until(lambda: self.title(desk) == text, timeout,
                   lambda: "panel title %r, expected %r" % (self.title(desk), text))

    def error_boxes(self, desk):
        """Shown windows of the program other than the panel."""
        return [w for w in desk.windows() if w.mapped and not re.fullmatch(r"-?\d+", w.name or "")]

    def cpu_share(self, desk, seconds):
        before, start = cpu_seconds(desk.proc.pid), time.monotonic()
        time.sleep(seconds)
        return (cpu_seconds(desk.proc.pid) - before) / (time.monotonic() - start)

    def assertIdle(self, desk, seconds, baseline):
        """At most 2 % of a core above what the program took, on the same
        desktop, while the server was there."""
        share = self.cpu_share(desk, seconds)
        self.assertLess(share - baseline, 0.02, "%.1f %% of a core while the server is away, "
                        "%.1f %% while it was there" % (share * 100, baseline * 100))

    def test_a_restarted_server_is_followed_without_a_restart(self):
        desk = self.start()
        baseline = self.cpu_share(desk, 3)
        for round, percent in enumerate((45, 55, 65)):
            self.audio(desk, "kill-audio")
            self.wait_title(desk, "-1")
            if round == 0:
                self.assertIdle(desk, 3, baseline)
            self.audio(desk, "restart-audio")
            desk.set_volume(percent)
            # The scans come 0.5, 1.5, 3.5 and 7.5 s after the loss.
            self.wait_title(desk, str(percent), timeout=10)
            self.assertEqual(self.error_boxes(desk), [], "a box for a lost device")
        # Its notifications arrive.
        desk.set_volume(60)
        self.wait_title(desk, "60")
        self.assertEqual(self.error_boxes(desk), [])
        self.assertIsNone(desk.proc.poll())

    def test_a_server_that_never_comes_back_leaves_the_program_idle(self):
        desk = self.start()
        baseline = self.cpu_share(desk, 3)
        self.audio(desk, "stop-audio")
        self.wait_title(desk, "-1")
        # Past the back-off: a scan every 5 s.
        time.sleep(8)
        logged = desk.log()
        self.assertIdle(desk, 6, baseline)
        # The failing scans are quiet: a day of them must not fill the
        # session's error log.
        self.assertEqual(desk.log()[len(logged):], logged[:0])
        self.assertIsNone(desk.proc.poll())
        self.assertEqual(self.title(desk), "-1")
        self.assertEqual(self.error_boxes(desk), [])


class SilentServer:
    """A sound server's socket that takes every connection and says nothing,
    as a stopped or deadlocked server does, until answer(): from then on
    each connection, the waiting ones included, is passed through to the
    session's real server."""

    def __init__(self, path, real):
        self.real = real
        self.lock = threading.Lock()
        self.answering = False
        self.accepted = 0
        self.sockets = []
        self.held = []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        threading.Thread(target=self._accept, daemon=True).start()

    def connections(self):
        with self.lock:
            return self.accepted

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.accepted += 1
                self.sockets.append(client)
                if self.answering:
                    self._relay(client)
                else:
                    self.held.append(client)

    def answer(self):
        with self.lock:
            self.answering = True
            for client in self.held:
                self._relay(client)
            self.held = []

    def _relay(self, client):
        real = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        real.connect(self.real)
        self.sockets.append(real)
        for source, sink in ((client, real), (real, client)):
            threading.Thread(target=self._pump, args=(source, sink), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def close(self):
        self.listener.close()
        with self.lock:
            for s in self.sockets:
                s.close()


class HungServerTest(DeskTest):
    """A sound server that holds the connection and never answers: the
    corner, the menu and hidden mode keep working with "-1" as the volume,
    and the volume is back once the server answers. Hidden mode is on, so
    the panel's title is the volume."""

    # Slack for a loaded machine (303 ms seen at a load of 17 on two cores);
    # a scan that waited for the server took a second, and 766 ms at least.
    OPEN_WITHIN = 0.6

    def start(self, prepare=None):
        """prepare(desk), before the program starts: the variables to set
        for it."""
        desk = self.desk(ini_text(HideMode=1), launch=False)
        desk.launch(env=prepare(desk) if prepare else None)
        self.map_state = MapState(desk.env["DISPLAY"])
        self.addCleanup(self.map_state.close)
        # The panel's window is made when it first opens.
        self.touch_corner(desk)
        return desk

    title = RecoveryTest.title
    wait_title = RecoveryTest.wait_title

    def server_pid(self, desk):
        with open(os.path.join(desk.session, "pids")) as f:
            for line in f:
                name, pid = line.split()
                if name in ("pulseaudio", "pipewire-pulse"):
                    return int(pid)
        self.fail("no sound server in the session")

    @staticmethod
    def resume(pid):
        try:
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            pass

    def touch_corner(self, desk):
        """The time from the pointer reaching the corner to the panel on
        screen."""
        panel = desk.panel()
        desk.mousemove(0, 0)
        start = time.monotonic()
        if panel is None:
            panel = wait_until(desk.panel, 5, "the panel's window")
        while not self.map_state.viewable(panel.id):
            if time.monotonic() - start > 5:
                self.fail("the panel did not open within 5 s")
            time.sleep(0.002)
        opened = time.monotonic() - start
        mark = desk.log_mark()
        desk.mousemove(900, 600)
        wait_until(lambda: not self.map_state.viewable(panel.id), 5, "the panel to close")
        # The touch is over once the tick has taken in the pointer away.
        desk.wait_asleep(mark, (900, 600), "the pointer away from the corner")
        return opened

    def assertCornerOpens(self, desk, seconds):
        """Touches the corner for the given time; every touch opens the panel
        in time."""
        times, end = [], time.monotonic() + seconds
        while time.monotonic() < end:
            times.append(self.touch_corner(desk))
        shown = [round(t * 1000) for t in times]
        if os.environ.get("MUREL_E2E_VERBOSE"):
            print("the panel opened after %s ms" % shown)
        self.assertLess(max(times), self.OPEN_WITHIN, "the panel opened after %s ms" % shown)

    def assertMenuOpens(self, desk):
        icons = desk.tray_icons()
        self.assertEqual(len(icons), 1, "tray icons: %r" % icons)
        desk.mousemove(icons[0].x + icons[0].width // 2, icons[0].y + icons[0].height // 2)
        desk.click(1)
        wait_until(lambda: (m := desk.popup_menu()) and m.mapped, 2, "the tray menu to open")
        desk.run("xdotool", "key", "Escape")
        wait_until(lambda: desk.popup_menu() is None, 2, "the menu to close")
        desk.mousemove(900, 600)

    def test_a_server_that_never_answers_is_followed_once_it_does(self):
        servers = []

        def prepare(desk):
            desk.set_volume(35)
            path = os.path.join(desk.tmp, "silent-server")
            real = os.path.join(desk.env["XDG_RUNTIME_DIR"], "pulse", "native")
            servers.append(SilentServer(path, real))
            self.addCleanup(servers[0].close)
            return {"PULSE_SERVER": "unix:" + path}

        desk = self.start(prepare)
        server = servers[0]
        self.wait_title(desk, "-1")
        # Past the first scans of the back-off (0.5, 1.5 and 3.5 s).
        self.assertCornerOpens(desk, 5)
        self.assertMenuOpens(desk)
        self.assertEqual(self.title(desk), "-1")
        # One connection waits for its answer: the scans start no others.
        self.assertEqual(server.connections(), 1)

        server.answer()
        self.wait_title(desk, "35")
        desk.set_volume(55)
        self.wait_title(desk, "55")
        self.assertCornerOpens(desk, 1)
        self.assertIsNone(desk.proc.poll())

    def test_a_server_stopped_for_30_s_is_followed_once_it_runs_again(self):
        desk = self.start()
        desk.set_volume(30)
        self.wait_title(desk, "30")
        pid = self.server_pid(desk)
        os.kill(pid, signal.SIGSTOP)
        self.addCleanup(self.resume, pid)
        stopped = time.monotonic()
        # A wheel step on the open panel: its write is never answered, and
        # the program lets the server go.
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        desk.mousemove(PANEL_BACKGROUND[0], PANEL_BACKGROUND[1])
        desk.wheel(1)
        desk.mousemove(900, 600)
        self.wait_title(desk, "-1", timeout=10)
        self.assertMenuOpens(desk)
        self.assertCornerOpens(desk, max(1, 30 - (time.monotonic() - stopped)))
        self.assertEqual(self.title(desk), "-1")

        os.kill(pid, signal.SIGCONT)
        wait_until(lambda: self.title(desk) not in (None, "-1"), 10,
                   lambda: "the volume back, title %r" % self.title(desk))
        desk.set_volume(65)
        self.wait_title(desk, "65")
        self.assertIsNone(desk.proc.poll())
