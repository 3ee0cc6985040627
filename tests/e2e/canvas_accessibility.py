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
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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


def launcher_path():
    for candidate in (shutil.which("at-spi-bus-launcher"), "/usr/libexec/at-spi-bus-launcher",
                      "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    fail("at-spi-bus-launcher is missing (scripts/setup installs at-spi2-core)")


# What a wait allows: the instrumented application on a busy two-core machine (CI's, its cores
# shared with other tests) takes several times what it takes on idle cores. A wait only lasts
# that long when what it waits for never comes.
SLOW_MACHINE = 3


def wait_for(what, probe, seconds=20.0):
    deadline = time.monotonic() + seconds * SLOW_MACHINE
    while True:
        # The last look starts after the deadline: one that began before it may have missed
        # what came meanwhile.
        last = time.monotonic() >= deadline
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        if last:
            fail("timed out after %d s waiting for %s" % (seconds * SLOW_MACHINE, what))
        time.sleep(0.2)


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
    if len(sys.argv) != 2:
        fail("usage: canvas_accessibility.py WEXLY")
    executable = sys.argv[1]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("no session bus (run under dbus-run-session)")
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under xvfb-run)")

    work = tempfile.mkdtemp(prefix="wexly-a11y-")
    env = dict(os.environ)
    for name, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(work, folder)
        os.makedirs(path, mode=0o700)
        env[name] = path
    project = os.path.join(work, "project")
    os.makedirs(project)
    # A returning user: the first-run intro would cover the board.
    preferences = os.path.join(work, "config", "Wexly", "Wexly")
    os.makedirs(preferences)
    with open(os.path.join(preferences, "io.wexly.Wexly.json"), "w", encoding="utf-8") as stored:
        stored.write('{"intro.seen": true}\n')
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    # What the bus starts for the app (the desktop's keyring) keeps its files in the work folder
    # too, not in the HOME the bus was started with.
    subprocess.run(["dbus-update-activation-environment"] +
                   [f"{name}={env[name]}" for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")],
                   check=True)

    bus = subprocess.Popen([launcher_path(), "--launch-immediately"], env=env)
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
        if app is not None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        bus.terminate()
        try:
            bus.wait(5)
        except subprocess.TimeoutExpired:
            bus.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
