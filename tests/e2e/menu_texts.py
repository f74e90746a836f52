"""Prints, one a line, the items of the program's popup menu that is open,
as accessibility tools read them (AT-SPI; the accelerator's "&" is dropped).
Run inside the session (its bus and display); it presses Down until the
menu reports its focused item, and reads the item's siblings.

Exits 1 when no menu reported within 10 s."""

import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

found = []


def on_focus(event):
    # Down presses piled up under load send focus events in a burst, which
    # reach here before event_quit() ends the loop: one reading is the menu.
    if found:
        return
    menu = event.source.get_parent()
    if menu is not None and menu.get_role_name() == "popup menu":
        items = (menu.get_child_at_index(i) for i in range(menu.get_child_count()))
        found.extend(i.get_name() for i in items if i.get_role_name() == "menu item")
        Atspi.event_quit()


listener = Atspi.EventListener.new(on_focus)
listener.register("object:state-changed:focused")
# Until the program has learnt of the listener, its focus changes go unsent:
# keep moving the focus.
GLib.timeout_add(300, lambda: subprocess.run(["xdotool", "key", "Down"]) and False or True)
GLib.timeout_add(10000, lambda: Atspi.event_quit() or False)
Atspi.event_main()
print("\n".join(found))
sys.exit(0 if found else 1)
