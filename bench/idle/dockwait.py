#!/usr/bin/env python3
"""Start-up time of a tray program: from exec to its icon docked in trayer.

    dockwait.py TIMEOUT_S PROGRAM [ARGS...]

Runs PROGRAM on $DISPLAY and prints the milliseconds from just before the
exec to the first moment a window of another X client than trayer is
viewable inside trayer's panel ("panel", class "trayer"): the icon window
reparented into the tray's socket and mapped, which is what a user sees as
the icon appearing. Polls the window tree every 2 ms over one connection of
its own. Leaves PROGRAM running and prints its PID on the second line.
"""
import ctypes
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))
from xwindow import IS_VIEWABLE, Display, Window, XWindowAttributes, xlib  # noqa: E402

x = xlib()
x.XQueryTree.argtypes = [Display, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                         ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]


class XClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_void_p), ("res_class", ctypes.c_void_p)]


x.XGetClassHint.argtypes = [Display, Window, ctypes.POINTER(XClassHint)]
# Xvfb hands each client a 2^21 block of resource ids.
CLIENT_MASK = ~0x1FFFFF

# A window can vanish between listing and asking; that is no error here.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ERROR_HANDLER)


def children(d, w):
    root, parent = Window(), Window()
    kids, n = ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x.XQueryTree(d, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                        ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        x.XFree(kids)
    return out


def find_panel(d):
    stack = [x.XDefaultRootWindow(d)]
    while stack:
        w = stack.pop()
        hint = XClassHint()
        if x.XGetClassHint(d, w, ctypes.byref(hint)):
            found = (ctypes.string_at(hint.res_name) == b"panel"
                     and ctypes.string_at(hint.res_class) == b"trayer")
            x.XFree(hint.res_name)
            x.XFree(hint.res_class)
            if found:
                return w
        stack.extend(children(d, w))
    return None


def docked_icon(d, panel):
    stack = children(d, panel)
    while stack:
        w = stack.pop()
        if w & CLIENT_MASK != panel & CLIENT_MASK:
            attrs = XWindowAttributes()
            if x.XGetWindowAttributes(d, w, ctypes.byref(attrs)) and attrs.map_state == IS_VIEWABLE:
                return w
        stack.extend(children(d, w))
    return None


def main():
    timeout, program = float(sys.argv[1]), sys.argv[2:]
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("dockwait.py: no display")
    panel = find_panel(d)
    if panel is None:
        sys.exit("dockwait.py: no trayer panel")
    if docked_icon(d, panel):
        sys.exit("dockwait.py: an icon is docked already")
    start = time.monotonic()
    child = subprocess.Popen(program, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    while docked_icon(d, panel) is None:
        if time.monotonic() - start > timeout or child.poll() is not None:
            child.kill()
            sys.exit(f"dockwait.py: no icon docked within {timeout} s")
        time.sleep(0.002)
    print(f"{1000 * (time.monotonic() - start):.1f}")
    print(child.pid)


if __name__ == "__main__":
    main()
