"""Holds a pointer grab confined to a 1 x 1 window at X, Y for SECONDS: the
X server moves the pointer there, with no input and no warp request.

    python3 confine_pointer.py X Y SECONDS
"""

import ctypes
import sys
import time

from xwindow import CW_OVERRIDE_REDIRECT, XSetWindowAttributes, xlib as load_xlib

x, y, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
xlib = load_xlib()
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = xlib.XDefaultRootWindow(display)
window = xlib.XCreateSimpleWindow(display, root, x, y, 1, 1, 0, 0, 0)
attributes = XSetWindowAttributes(override_redirect=1)
xlib.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XMapRaised(display, window)
xlib.XSync(display, 0)
xlib.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_ulong]
deadline = time.monotonic() + 2
# A window must be viewable before a grab can confine to it.
while xlib.XGrabPointer(display, root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, window, 0, 0) \
        != GRAB_SUCCESS:
    if time.monotonic() > deadline:
        sys.exit("grab refused")
    time.sleep(0.02)
xlib.XSync(display, 0)
print("grabbed", flush=True)
time.sleep(seconds)
