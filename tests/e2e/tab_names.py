#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real screen-reader client follows Tab round the project window with a comment thread the AI
answered open and the AI panel's starters shown, and hears a name at every stop.

Run on a private session bus and X server:
    dbus-run-session -- xvfb-run -a python3 tab_names.py WEXLY

Starts the accessibility bus and the application on a board with a note and a thread attached
to it, both side panels open. Tab reaches the thread's pin and Return opens its card with the
keys in the reply field; from there real Tab presses go once round the window, the focused
object read through AT-SPI after each. It fails on any stop without a name (a scroll area, such
as the AI panel's chip row or the thread's message list, that is a stop of its own has none), on
a card's control that Tab does not reach in turn (the target chip, the resolve toggle, その他,
the close button, the AI strip's hand-off, the reply field, 送信方法) and on a chip Tab never
reaches. Exits 0 when all of that holds, 1 otherwise (a missing peer fails too).
"""

import importlib
import importlib.util
import json
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from atspi_support import Missing  # noqa: E402
import atspi_support as support  # noqa: E402

pyatspi = None  # imported once the accessibility bus runs: importing it would start one

BOARD = "B0A4D000-1111-4222-8333-944445555666"
NOTE = "00000000-0000-4000-8000-000000000001"
THREAD_TEXT = "ここを見て"
# The card's controls, as a reader hears them, in the order Tab reaches them: the AI strip's
# hand-off (the AI answered the thread) comes between the header and the reply field.
CARD = ["この要素に付いている（押すと選ぶ）", "解決（ピンを隠す）", "その他", "閉じる（Esc）", "この会話を右パネルの AI に依頼",
        "返信", "送信方法"]
# The AI panel's category chips (the first ones: the row scrolls).
CHIPS = ["おすすめ"]


def fail(message):
    print("tab-names: " + message, file=sys.stderr)
    sys.exit(1)


if importlib.util.find_spec("pyatspi") is None:
    fail("python3-pyatspi is missing (scripts/setup installs it)")


def wait_for(what, probe, seconds=20.0):
    try:
        return support.wait_for(what, probe, seconds)
    except Missing as missing:
        fail(str(missing))


def write_board(project):
    """A note and a thread attached to it, its pin beside the note; the AI answered it."""
    author = {"human": {"name": "佐藤"}}
    ai = {"agent": {"name": "Wexly AI", "sessionID": "D0000000-0000-4000-8000-000000000000"}}
    board = {
        "createdAt": "2026-03-14T09:26:53Z", "edges": [], "id": BOARD, "kind": "free", "name": "確認", "version": 1,
        "viewport": {"offsetX": 0, "offsetY": 0, "scale": 1},
        "nodes": [{"author": author, "createdAt": "2026-03-14T09:26:53Z", "updatedAt": "2026-03-14T09:26:53Z",
                   "frame": [[300, 200], [180, 96]], "id": NOTE, "kind": "note", "props": {"text": "一"}}],
        "comments": [{"id": "C0000000-0000-4000-8000-000000000000", "anchor": [1, 0], "point": [480, 200],
                      "target": NOTE, "createdAt": "2026-03-14T09:30:00Z", "asksAI": True, "intent": "comment",
                      "messages": [{"id": "C0000001-0000-4000-8000-000000000000", "author": author,
                                    "text": THREAD_TEXT, "at": "2026-03-14T09:30:00Z"},
                                   {"id": "C0000002-0000-4000-8000-000000000000", "author": ai,
                                    "text": "付箋の一です。", "at": "2026-03-14T09:31:00Z"}]}],
    }
    boards = os.path.join(project, ".tessary", "boards")
    os.makedirs(boards)
    with open(os.path.join(boards, BOARD + ".json"), "w", encoding="utf-8") as out:
        json.dump(board, out, ensure_ascii=False)


def project_window(pid, title):
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            app.clear_cache()
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and window.name == title:
                    return window
    return None


def focused(root, depth=0):
    """The object that has the keys under `root`."""
    if root is None or depth > 60:
        return None
    try:
        state = root.getState()
        if state.contains(pyatspi.STATE_FOCUSED):
            return root
        if not state.contains(pyatspi.STATE_SHOWING) and depth > 0:
            return None
        count = root.childCount
    except Exception:
        return None
    for index in range(count):
        found = focused(root.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    return None


def key(env, title, chord):
    """A chord through the X server into the window of that title (no window manager runs)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                           env=env, capture_output=True, text=True).stdout.split()
    if not found:
        fail("no window titled %r to type into" % title)
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, check=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", chord], env=env, check=True)


def where(node):
    """A stop as a reader hears it: its role, its name and the names around it."""
    parent = node.parent
    around = (parent.name or parent.getRoleName()) if parent is not None else ""
    return "%s %r (in %s)" % (node.getRoleName(), node.name or "", around)


def tab(env, title, window, before):
    """Tab, then the stop the keys came to (a different object than `before`)."""
    key(env, title, "Tab")
    return wait_for("the keys to move on from %s" % where(before),
                    lambda: (lambda now: now if now is not None and now.path != before.path else None)(focused(window)), 5)


def main():
    executable, work, env, project, bus = support.begin(sys.argv, "tab_names.py", fail, "wexly-tab-names-",
                                                        git_project=False)
    app = None
    try:
        global pyatspi
        pyatspi = importlib.import_module("pyatspi")
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
        write_board(project)
        title = os.path.basename(project)
        app = subprocess.Popen([executable, "--project", project, "--script", "openPanels"], env=env)
        window = wait_for("the project window", lambda: project_window(app.pid, title), 60)
        wait_for("the AI panel's chips", lambda: pyatspi.findDescendant(window, lambda a: a.name in CHIPS))
        now = wait_for("the keys in the window", lambda: focused(window), 30)

        # Tab to the thread's pin (named after its thread) and open it by Return.
        for _ in range(80):
            if THREAD_TEXT in (now.name or "") and now.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                break
            now = tab(env, title, window, now)
        else:
            fail("Tab never reached the thread's pin")
        key(env, title, "Return")
        now = wait_for("the keys in the card's reply field", lambda: (lambda f: f if f is not None and (
            f.name or "") == "返信" else None)(focused(window)), 10)

        # Once round the window from the reply field, back to it.
        stops = [now]
        for _ in range(120):
            now = tab(env, title, window, now)
            if now.path == stops[0].path:
                break
            stops.append(now)
        else:
            fail("Tab never came back to the reply field: " + ", ".join(where(s) for s in stops[-10:]))

        problems = ["a stop without a name: " + where(s) for s in stops if not (s.name or "").strip()]
        names = [s.name for s in stops]
        # The card's controls in turn: the reply field and 送信方法 begin the walk, the header's
        # buttons and the AI strip's come round at its end.
        heard = names[-5:] + names[:2]
        if heard != CARD:
            problems.append("the card's stops are %r, not %r" % (heard, CARD))
        for chip in CHIPS:
            if chip not in names:
                problems.append("Tab never reached the chip %r" % chip)
        if problems:
            fail("%d problems after %d stops:\n  %s\n stops: %s" % (
                len(problems), len(stops), "\n  ".join(problems), ", ".join(where(s) for s in stops)))
        print("tab-names: %d stops, each named: %s" % (len(stops), ", ".join(repr(n) for n in names)))
    finally:
        support.end_all(app, bus, work)


if __name__ == "__main__":
    main()
