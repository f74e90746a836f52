"""The program's connections to the X server: Qt's, the one its X11 backend
shares between the pointer and key queries, the raw-input watch and the
corner guard, and the one that carries the warp watch's recording (the
server takes no other request from a connection that carries one)."""

import re
import subprocess

from murel_e2e import DeskTest, ini_text, wait_until


def x_connections(desk, pid):
    """How many of pid's sockets lead to the desk's X server."""
    out = subprocess.run(["ss", "-xpn"], stdout=subprocess.PIPE, check=True).stdout.decode()
    display = desk.env["DISPLAY"].lstrip(":").split(".")[0]
    server_ends, peers = set(), []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 8:
            continue
        local, inode, peer_inode = fields[4], fields[5], fields[7]
        if re.search(r"\.X11-unix/X%s$" % re.escape(display), local):
            server_ends.add(inode)
        if "pid=%d," % pid in line:
            peers.append(peer_inode)
    return sum(1 for p in peers if p in server_ends)


class ConnectionTest(DeskTest):
    def test_three_connections_at_rest_and_after_the_panel(self):
        desk = self.desk(ini_text())
        self.assertEqual(x_connections(desk, desk.proc.pid), 3)
        # The corner opens the panel: the guard looks at the hot spot over
        # the backend's connection, and no other is opened for it.
        desk.mousemove(0, 0)
        wait_until(desk.panel_shown, 5, "the panel to open")
        desk.mousemove(900, 600)
        wait_until(lambda: not desk.panel_shown(), 5, "the panel to close")
        self.assertEqual(x_connections(desk, desk.proc.pid), 3)

    def test_two_without_record(self):
        desk = self.desk(ini_text(), without=("RECORD",))
        self.assertEqual(x_connections(desk, desk.proc.pid), 2)
