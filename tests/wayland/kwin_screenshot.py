#!/usr/bin/python3
"""Writes KWin's picture of its first screen to stdout as a binary PPM,
through KWin's screenshot interface (the test session lets any caller use it)."""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write_end)
    os.close(write_end)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureActiveScreen", GLib.Variant("(a{sv}h)", ({}, 0)), GLib.VariantType("(a{sv})"),
        Gio.DBusCallFlags.NONE, 10000, fds, None)
    fds = None
    info = reply.unpack()[0]
    data = bytearray()
    with os.fdopen(read_end, "rb") as pipe:
        while chunk := pipe.read(1 << 20):
            data += chunk
    width, height, stride = info["width"], info["height"], info["stride"]
    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    # QImage's 32-bit formats hold B, G, R, A (or X) on a little-endian machine.
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        pixels = bytearray(width * 3)
        pixels[0::3] = row[2::4]
        pixels[1::3] = row[1::4]
        pixels[2::3] = row[0::4]
        out += pixels
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
