"""Holds a pointer grab confined to a 1 x 1 window at X, Y for SECONDS: the
X server moves the pointer there, with no input and no warp request.

    python3 confine_pointer.py X Y SECONDS
"""

import ctypes
import sys
import time

x, y, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


CW_OVERRIDE_REDIRECT = 1 << 9
GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = xlib.XDefaultRootWindow(display)
window = xlib.XCreateSimpleWindow(display, root, x, y, 1, 1, 0, 0, 0)
attributes = SetWindowAttributes(override_redirect=1)
xlib.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.POINTER(SetWindowAttributes)]
xlib.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XMapRaised(display, window)
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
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
