"""Prints, as one JSON list, the widgets of the program's window named TITLE
as accessibility tools read them (AT-SPI): each widget's role, name, place
on the screen (x, y, width, height), states and depth, in tree order. Run
inside the session (its bus and display).

    widgets.py TITLE

Exits 1 when no window of that name is there."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

STATES = {"checked": Atspi.StateType.CHECKED, "enabled": Atspi.StateType.ENABLED,
          "focused": Atspi.StateType.FOCUSED, "selected": Atspi.StateType.SELECTED,
          "showing": Atspi.StateType.SHOWING}


def walk(node, depth, found):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    states = node.get_state_set()
    # Newer libatspi (Debian 13's) calls a push button "button".
    role = "push button" if node.get_role() == Atspi.Role.PUSH_BUTTON else node.get_role_name()
    found.append({"role": role, "name": node.get_name(),
                  "x": box.x, "y": box.y, "width": box.width, "height": box.height,
                  "states": [name for name, state in STATES.items() if states.contains(state)],
                  "depth": depth})
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, found)


def main():
    title = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == title:
                found = []
                walk(window, 0, found)
                print(json.dumps(found, ensure_ascii=False))
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
