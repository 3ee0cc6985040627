#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A screen reader hears a control's name again only when it changed.

Run on a private session bus and X server:
    dbus-run-session -- xvfb-run -a python3 name_events.py WEXLY

Starts the accessibility bus and the application on a small git project whose board holds a
slide deck (the deck's header names its buttons), with a tour playing,
listens to every name-change and description-change event the application sends, and reads
them while the tour plays and the person steps it back and forth, while the window rests after
the tour, and while the pointer rests on each button of the window in turn. An event that brings the name (or description) the
object already had is a repeat: a reader would speak it again for nothing. Exits 0 when no
event was a repeat, 1 otherwise (a missing peer fails too).
"""

import importlib
import importlib.util
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written beside the sources
import accessible_names as names  # noqa: E402  the walk's helpers: start, windows, waits
import atspi_support as support  # noqa: E402

pyatspi = None


def fail(message):
    print("name-events: " + message, file=sys.stderr)
    sys.exit(1)


class Heard:
    """Every name and description event, and what each object was called before it."""

    def __init__(self):
        self.known = {}  # (path, kind) -> the last text heard or read
        self.events = 0
        self.repeats = {}  # (kind, role, text) -> count
        self.phase = "start"

    def key(self, source, kind):
        return (source.path, kind)

    def learn(self, root):
        for node, role, name, path in names.descendants(root):
            try:
                self.known[(node.path, "name")] = name
                self.known[(node.path, "description")] = node.description or ""
            except Exception:
                continue

    def __call__(self, event):
        kind = "name" if event.type.endswith("accessible-name") else "description"
        try:
            # The bus's event may carry no text: the object's own is what it was given.
            text = event.any_data if isinstance(event.any_data, str) and event.any_data else None
            if text is None:
                text = (event.source.name if kind == "name" else event.source.description) or ""
            key = self.key(event.source, kind)
            role = event.source.getRoleName()
            above = event.source.parent
            if above is not None:
                role += " in a %s %r" % (above.getRoleName(), (above.name or "")[:30])
        except Exception:
            return
        self.events += 1
        if key in self.known and self.known[key] == text:
            where = (self.phase, kind, role, text[:80])
            self.repeats[where] = self.repeats.get(where, 0) + 1
        self.known[key] = text


def pump(seconds):
    """Lets the events that came in reach the listener for a while."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def move_to(env, point):
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1])], env=env, check=True)


def centre(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        return None
    return (extents.x + extents.width // 2, extents.y + extents.height // 2)


def deck_board(project):
    """The project's board: a deck of two slides above where the tour goes, so that the deck's
    header is placed again on every step of the camera's glides."""
    def node(n, frame, props, parent=None):
        made = {"author": {"human": {"name": "佐藤"}}, "createdAt": "2026-03-14T09:26:53Z",
                "updatedAt": "2026-03-14T09:26:53Z", "frame": [[frame[0], frame[1]], [frame[2], frame[3]]],
                "id": "%08X-0000-4000-8000-000000000000" % n, "kind": "frame", "props": props}
        if parent:
            made["parent"] = "%08X-0000-4000-8000-000000000000" % parent
        return made
    nodes = [node(1, (120, 300, 1100, 400), {"deck": True, "title": "資料"}),
             node(2, (160, 360, 480, 270), {"slide": "16:9", "title": "表紙", "notes": "はじめのカンペ"}, 1),
             node(3, (700, 360, 480, 270), {"slide": "16:9", "title": "二枚目"}, 1)]
    board = {"createdAt": "2026-03-14T09:26:53Z", "edges": [], "id": "B0A4D000-1111-4222-8333-944445555666",
             "kind": "free", "name": "はじめてのボード", "nodes": nodes, "version": 1,
             "viewport": {"offsetX": 0, "offsetY": 0, "scale": 1}}
    folder = os.path.join(project, ".tessary", "boards")
    os.makedirs(folder)
    with open(os.path.join(folder, board["id"] + ".json"), "w", encoding="utf-8") as out:
        json.dump(board, out, ensure_ascii=False)


def main():
    if importlib.util.find_spec("gi") is None:
        fail("python3-gi is missing (scripts/setup installs it)")
    executable, work, env, project, bus = support.begin(sys.argv, "name_events.py", fail, "wexly-name-events-")
    process = None
    try:
        global pyatspi
        pyatspi = importlib.import_module("pyatspi")
        names.pyatspi = pyatspi
        names.define_roles()
        heard = Heard()
        try:
            names.wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
            deck_board(project)
            process = names.start(executable, work, env, project)
            app = names.App(process.pid)
            window = names.wait_for("the project window", lambda: app.window("project"), 60)
            # The deck's header, before the tour takes the camera away.
            names.wait_for("the deck's notes button", lambda: names.find(window, names.named("カンペを隠す", *names.BUTTON)), 60)
            card = names.wait_for("the tour's card", lambda: names.find(
                window, lambda n, r, t: r == pyatspi.ROLE_PANEL and " / " in t), 60)
        except names.Missing as missing:
            fail(str(missing))
        pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name",
                                               "object:property-change:accessible-description")
        heard.learn(window)

        # The tour plays: its card and rail change as it goes, each text once, also as the
        # person steps it back and forth (each step builds the rail's and card's controls anew).
        heard.phase = "tour"
        pump(3)
        stepped = 0
        for name in ("前へ（←）", "前へ（←）", "次へ（→）", "次へ（→）", "前へ（←）", "次へ（→）"):
            counter = names.find(window, lambda n, r, t: r == pyatspi.ROLE_LABEL and " / " in t)
            step = names.find(window, lambda n, r, t: r in names.BUTTON and t.startswith(name[:2]))
            if counter is None or step is None:
                fail("the tour's rail has no counter or no %s button" % name)
            before = counter.name
            if not step.getState().contains(pyatspi.STATE_ENABLED):
                continue
            names.press(step)
            try:
                names.wait_for("the tour's step after %s" % name, lambda: (lambda c: c is not None and c.name != before)(
                    names.find(window, lambda n, r, t: r == pyatspi.ROLE_LABEL and " / " in t)), 20)
            except names.Missing as missing:
                fail(str(missing))
            stepped += 1
            pump(1.5)
        if stepped < 4:
            fail("the tour stepped only %d times" % stepped)
        close = names.find(window, lambda n, r, t: r in names.BUTTON and t.startswith("終了"))
        if close is None:
            fail("the tour's rail has no button named 終了…")
        names.press(close)
        try:
            names.wait_for("the tour to end", lambda: names.find(
                window, lambda n, r, t: r in names.BUTTON and t.startswith("終了")) is None, 20)
        except names.Missing as missing:
            fail(str(missing))
        pump(1)
        heard.learn(window)

        # At rest: nothing is renamed.
        heard.phase = "rest"
        resting = heard.events
        pump(6)
        at_rest = heard.events - resting

        # The pointer rests on each button in turn, long enough for its hover name to show.
        heard.phase = "hover"
        buttons = [b for b in names.findAll(window, lambda n, r, t: r in names.BUTTON and t) if centre(b)]
        if len(buttons) < 10:
            fail("only %d buttons to hover: %r" % (len(buttons), [b.name for b in buttons]))
        hovering = heard.events
        for button in buttons[:40]:
            try:
                point = centre(button)
            except Exception:
                continue
            if point:
                move_to(env, point)
                pump(0.5)
        # And across the whole window, over the board, its notes and the panels' edges.
        frame = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for row in range(1, 8):
            for column in range(1, 12):
                move_to(env, (frame.x + frame.width * column // 12, frame.y + frame.height * row // 8))
                pump(0.15)
        move_to(env, (2, 2))
        pump(1)
        hovered = heard.events - hovering

        # The tools change as the person picks them; every other control keeps its name.
        heard.phase = "tools"
        for tool in ("付箋（N）", "選択（V）", "付箋（N）", "選択（V）"):
            button = names.find(window, names.named(tool, *names.BUTTON))
            if button is None:
                fail("no tool button named %r" % tool)
            names.press(button)
            pump(0.6)

        print("name-events: %d events in all, %d at rest, %d while the pointer went over %d buttons and the window" %
              (heard.events, at_rest, hovered, min(len(buttons), 40)))
        if heard.repeats:
            lines = ["%s: %d × a %s %s set again to %r" % (phase, count, role, kind, text)
                     for (phase, kind, role, text), count in sorted(heard.repeats.items(), key=lambda i: -i[1])]
            fail("%d events repeated the name or description the object had:\n  %s" %
                 (sum(heard.repeats.values()), "\n  ".join(lines[:40])))
        print("name-events: no name or description was heard twice")
    finally:
        support.end_all(process, bus, work, speech=True)


if __name__ == "__main__":
    main()
