"""Xlib's window attribute structures and a window's map state, through
ctypes, for the tests and benchmarks that ask the X server themselves: a
question over a connection of their own takes well under a millisecond,
where starting xwininfo takes tens."""

import ctypes
import ctypes.util

Display = ctypes.c_void_p
Window = ctypes.c_ulong

IS_VIEWABLE = 2  # XWindowAttributes.map_state
CW_OVERRIDE_REDIRECT = 1 << 9  # the value mask of XChangeWindowAttributes


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


def xlib():
    """libX11 with the signatures of the calls above declared (64-bit
    pointers and XIDs must not pass as C ints)."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = Display
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [Display]
    x.XDefaultRootWindow.restype = Window
    x.XDefaultRootWindow.argtypes = [Display]
    x.XGetWindowAttributes.argtypes = [Display, Window, ctypes.POINTER(XWindowAttributes)]
    x.XChangeWindowAttributes.argtypes = [Display, Window, ctypes.c_ulong,
                                          ctypes.POINTER(XSetWindowAttributes)]
    x.XSync.argtypes = [Display, ctypes.c_int]
    return x


class MapState:
    """Windows' map states over an X connection of the caller's own."""

    def __init__(self, display=None):
        self.x = xlib()
        self.display = self.x.XOpenDisplay(display.encode() if display else None)
        if not self.display:
            raise AssertionError("cannot open display %s" % display)

    def viewable(self, window_id):
        """Whether the window and all its ancestors are mapped."""
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window_id, ctypes.byref(attributes)):
            return False
        return attributes.map_state == IS_VIEWABLE

    def close(self):
        self.x.XCloseDisplay(self.display)
