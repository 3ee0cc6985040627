#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real screen-reader client reads the board canvas.

Run on a private session bus and X server:
    dbus-run-session -- xvfb-run -a python3 canvas_accessibility.py WEXLY

Starts the accessibility bus, then the application on a fresh project with four demo notes,
and through AT-SPI finds the container named after the board, reads its elements' names and
selected states, and presses one element: afterwards only that element is selected. Exits 0
when all of that holds, 1 otherwise (a missing peer fails too).
"""

import importlib
import importlib.util
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import atspi_support as support  # noqa: E402

BOARD = "はじめてのボード"
NOTES = [
    "家族や恋人と、気になる場所を一つの地図に重ねたい",
    "旅行の前に候補を集める",
    "当日どこで集合するか",
    "写真を後から一緒に見返したい",
]


def fail(message):
    print("canvas-accessibility: " + message, file=sys.stderr)
    sys.exit(1)


if importlib.util.find_spec("pyatspi") is None:
    fail("python3-pyatspi is missing (scripts/setup installs it)")
pyatspi = None  # imported once the accessibility bus runs: importing it would start one


def wait_for(what, probe, seconds=20.0):
    try:
        return support.wait_for(what, probe, seconds)
    except support.Missing as missing:
        fail(str(missing))


def find(accessible, wanted, depth=0):
    """The first accessible in the tree under `accessible` that `wanted` accepts."""
    if accessible is None or depth > 40:
        return None
    if wanted(accessible):
        return accessible
    for index in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(index), wanted, depth + 1)
        if found:
            return found
    return None


def board_container(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return find(app, lambda a: a.name == BOARD and a.getRole() == pyatspi.ROLE_LIST)
    return None


def selected(element):
    element.clear_cache()
    return element.getState().contains(pyatspi.STATE_SELECTED)


def main():
    # An empty project, a returning user's: the first-run intro would cover the board.
    executable, work, env, project, bus = support.begin(sys.argv, "canvas_accessibility.py", fail, "wexly-a11y-",
                                                        git_project=False)
    app = None
    try:
        global pyatspi
        pyatspi = importlib.import_module("pyatspi")
        # The registry answers once the accessibility bus is up.
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
        app = subprocess.Popen([executable, "--project", project, "--demo-seed"], env=env)

        def seeded():
            container = board_container(app.pid)
            return container if container is not None and container.childCount == len(NOTES) else None

        container = wait_for("the board container with four elements", seeded)
        elements = [container.getChildAtIndex(i) for i in range(container.childCount)]
        names = [element.name for element in elements]
        for note in NOTES:
            if not any(name.endswith("、" + note) for name in names):
                fail("no element is named after the note %r: %r" % (note, names))
        # The demo seed selects everything.
        if not all(selected(element) for element in elements):
            fail("the seeded notes are not all reported selected")

        pressed = elements[1]
        action = pressed.queryAction()
        press = [i for i in range(action.nActions) if action.getName(i).lower() == "press"]
        if not press:
            fail("the element has no Press action: %r" % [action.getName(i) for i in range(action.nActions)])
        if not action.doAction(press[0]):
            fail("Press was refused")

        def only_pressed():
            return selected(pressed) and not any(selected(e) for e in elements if e is not pressed)

        wait_for("Press to select only its node", only_pressed, 10.0)
        print("canvas-accessibility: %d elements %r; Press selected only %r" % (len(names), names, pressed.name))
    finally:
        support.end_all(app, bus, work)


if __name__ == "__main__":
    main()
