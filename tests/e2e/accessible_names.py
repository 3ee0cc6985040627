#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real screen-reader client walks every view a new user meets and hears a name everywhere.

Run on a private session bus and X server:
    dbus-run-session -- xvfb-run -a python3 accessible_names.py WEXLY

Starts the accessibility bus and the application on a small git project with a tour playing,
then reads, through AT-SPI, the tour's card and rail, the project window on the board (with a
note's colour swatches and a table's cells), a note's text opened in place, the command
palette, the navigator's tree, search and source-control pages, the terminal, the editor, every
page of the settings window, a new board's start panel and the home window.
It fails on any control a reader would meet without a name (buttons, switches, pop-ups, text
fields, menu items, list and tree items, page tabs, sliders, lists, trees, terminals, and any
other stop of Tab), on any name that is an
automation id and on a showing control that takes no keys (but for the few named with their
reasons), and checks the painted rows (files, boards, palette rows, matches, swatches,
cells) and the labels the views are given. Exits 0 when all of that holds, 1 otherwise (a
missing peer fails too).
"""

import importlib
import importlib.util
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from atspi_support import Missing, wait_for  # noqa: E402
import atspi_support as support  # noqa: E402

pyatspi = None  # imported once the accessibility bus runs: importing it would start one
problems = []


def fail(message):
    for problem in problems:
        print("accessible-names: " + problem, file=sys.stderr)
    print("accessible-names: " + message, file=sys.stderr)
    sys.exit(1)


if importlib.util.find_spec("pyatspi") is None:
    fail("python3-pyatspi is missing (scripts/setup installs it)")

# An object name, such as "terminal.connection": never what a reader should hear. Rows name
# files ("main.py"), so they are not held to it.
AUTOMATION_ID = re.compile(r"^[a-z][A-Za-z]*(\.[a-z][A-Za-z]{2,})+$")


class App:
    def __init__(self, pid):
        self.pid = pid

    def windows(self):
        """The application's windows, read afresh: a reader's cache misses windows opened later."""
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.pid:
                app.clear_cache()
                return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]
        return []

    def window(self, name):
        for window in self.windows():
            if window.name == name:
                return window
        return None


def states(accessible):
    return accessible.getState()


def visible(accessible):
    return states(accessible).contains(pyatspi.STATE_VISIBLE)


def descendants(root, depth_limit=60):
    """Every visible accessible under root (root included), with the names of its ancestors."""
    stack = [(root, ())]
    while stack:
        node, path = stack.pop()
        try:
            role = node.getRole()
            name = node.name or ""
            shown = visible(node)
        except Exception:
            continue
        # Menus are read while closed too: a reader opens them.
        if not shown and role not in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU):
            continue
        yield node, role, name, path
        if len(path) >= depth_limit:
            continue
        try:
            count = node.childCount
        except Exception:
            continue
        for index in range(count - 1, -1, -1):
            child = node.getChildAtIndex(index)
            if child is not None:
                stack.append((child, path + (name or node.getRoleName(),)))


def find(root, wanted):
    for node, role, name, path in descendants(root):
        try:
            if wanted(node, role, name):
                return node
        except Exception:
            continue
    return None


def findAll(root, wanted):
    out = []
    for node, role, name, path in descendants(root):
        try:
            if wanted(node, role, name):
                out.append(node)
        except Exception:
            continue
    return out


def children(node):
    node.clear_cache()
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def press(node, action="press"):
    if node is None:
        raise Missing("nothing to %s" % action)
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index).lower() == action.lower():
            if not actions.doAction(index):
                raise Missing("%s was refused by %r" % (action, node.name))
            return
    raise Missing("%r has no %s action: %r" % (node.name, action, [actions.getName(i) for i in range(actions.nActions)]))


def has(node, state):
    node.clear_cache()
    return node.getState().contains(state)


def named(name, *roles):
    return lambda node, role, text: text == name and (not roles or role in roles)


def define_roles():
    """The roles read, once the bus's client is imported."""
    global BUTTON, CONTROLS, KEYED, VIEWS, ROWS, ROWS_IN, LABELS
    BUTTON = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
    CONTROLS = {
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
        pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
        pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
        pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_PAGE_TAB,
    }
    # The controls a person operates, which must take the keys; menu items and rows are reached
    # through their menu or list.
    KEYED = {
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
        pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
        pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB,
    }
    # Views a reader enters and hears by name as it does a control's: a list, a tree, a terminal.
    VIEWS = {pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TERMINAL}
    ROWS = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)
    # A tree's rows are table cells on this bus; a board table's cells may be blank.
    ROWS_IN = (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST)


    # The labels the views carry, each checked where the walk opens its view.
    LABELS = [
        # view, role, name
        # Stops of Tab that are no controls: the canvas and the AI panel's conversation.
        ("board", pyatspi.ROLE_FILLER, "ボード"),
        ("board", pyatspi.ROLE_FILLER, "会話"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "選択（V）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "付箋（N）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "表（E）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "コメント（C）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "ボード面（Ctrl+1）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "エディタ面（Ctrl+2）"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "ファイル"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "検索"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "ソース管理"),
        ("board", pyatspi.ROLE_PUSH_BUTTON, "設定（Ctrl+,）"),
        ("palette", pyatspi.ROLE_TEXT, "ボード・ファイル・コマンドを探す"),
        ("search", pyatspi.ROLE_TEXT, "プロジェクトを検索"),
        ("search", pyatspi.ROLE_PUSH_BUTTON, "検索語を消す"),
        ("source control", pyatspi.ROLE_TEXT, "コミットメッセージ"),
        ("source control", pyatspi.ROLE_PUSH_BUTTON, "AI にメッセージの案を書いてもらう"),
        ("source control", pyatspi.ROLE_PUSH_BUTTON, "ほかのコミットのしかた"),
        ("source control", pyatspi.ROLE_PUSH_BUTTON, "その他の操作"),
        ("editor", pyatspi.ROLE_TEXT, "README.md"),
        ("note editor", pyatspi.ROLE_TEXT, "付箋"),
        ("terminal", pyatspi.ROLE_TERMINAL, "ターミナル 1"),
        ("terminal", pyatspi.ROLE_PAGE_TAB, "ターミナル 1"),
        ("settings 一般", pyatspi.ROLE_LIST, "設定のページ"),
        ("settings 一般", pyatspi.ROLE_COMBO_BOX, "見た目"),
        ("settings 一般", pyatspi.ROLE_COMBO_BOX, "言語"),
        ("settings 一般", pyatspi.ROLE_CHECK_BOX, "通知"),
        ("settings Wexly AI", pyatspi.ROLE_PASSWORD_TEXT, "API キー"),
        ("settings エディタ", pyatspi.ROLE_SLIDER, "フォントサイズ"),
        ("settings 情報", pyatspi.ROLE_CHECK_BOX, "zlib1g"),
    ]


def radio_group(root, group, choices):
    """The segmented picker named `group`: radio buttons named `choices` in a panel of that name,
    the chosen one checked."""
    panel = find(root, lambda n, r, t: r == pyatspi.ROLE_PANEL and t == group and n.childCount >= len(choices))
    if panel is None:
        return "no group named %r holding its choices" % group
    radios = [c for c in children(panel) if c.getRole() == pyatspi.ROLE_RADIO_BUTTON]
    if [r.name for r in radios] != choices:
        return "the group %r holds %r, not the radio buttons %r" % (
            group, [(c.getRoleName(), c.name) for c in children(panel)], choices)
    if len([r for r in radios if has(r, pyatspi.STATE_CHECKED)]) != 1:
        return "the group %r has not one choice checked" % group
    return None


def not_a_filler(view, window):
    role = window.getRole()
    if role not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG):
        problems.append("%s: the window is a %s, not a window or a dialog" % (view, window.getRoleName()))


# The segmented pickers: page, the group's name, its radio buttons in order.
RADIO_GROUPS = [
    ("エディタ", "インデントの幅", ["2", "4", "8"]),
    ("Wexly AI", "確認してから実行", ["Ask", "Accept edits", "Auto"]),
]


def labelled_by(node):
    """The names of the labels a control is labelled by."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for index in range(relation.getNTargets()):
                target = relation.getTarget(index)
                if target is not None and target.name:
                    names.append(target.name)
    return names


def audit(view, root):
    """Every control a reader meets in a view has a name, and no name is an automation id; the
    labels the view is given are among them."""
    seen = 0
    heard = set()
    for node, role, name, path in descendants(root):
        if role in KEYED and not keyed(view, node, name):
            problems.append("%s: a %s %r takes no keys (in %s)" % (view, node.getRoleName(), name,
                                                                    " > ".join(p for p in path[-4:] if p)))
        if role == pyatspi.ROLE_COMBO_BOX:
            # A pop-up's name is its value here: a reader names it by the label it is labelled by.
            labels = labelled_by(node)
            if not labels:
                problems.append("%s: a combo box heard only by its value %r (in %s)" %
                                (view, name, " > ".join(p for p in path[-4:] if p)))
            heard.update((role, label) for label in labels)
            continue
        heard.add((role, name))
        if role == pyatspi.ROLE_TABLE_CELL:
            try:
                parent = node.parent
                inside_rows = parent is not None and (parent.getRole() in ROWS_IN or parent.getRole() == pyatspi.ROLE_TABLE_CELL)
            except Exception:
                inside_rows = False
            if not inside_rows:
                continue
        elif role not in CONTROLS and role not in VIEWS:
            continue
        seen += 1
        where = " > ".join(p for p in path[-4:] if p)
        if not name.strip():
            problems.append("%s: a %s without a name (in %s)" % (view, node.getRoleName(), where))
        elif role not in ROWS and AUTOMATION_ID.match(name.strip()):
            problems.append("%s: a %s named by its automation id %r (in %s)" % (view, node.getRoleName(), name, where))
    if seen == 0:
        problems.append("%s: no controls were read" % view)
    for wanted_view, role, name in LABELS:
        if wanted_view == view and (role, name) not in heard:
            problems.append("%s: no %s named %r" % (view, role, name))


# Showing, enabled controls that take no keys of their own, each with its reason: view, role,
# a pattern of the name.
KEYLESS = [
    # The rail's segments are painted on it; Left and Right step the tour along them.
    ("tour", "push button", re.compile(r"\d+：.+")),
]


def tab_walk(view, env, window_name, root, presses):
    """Real Tab presses into a window, the focus read after each: every stop has a name."""
    def focused():
        return find(root, lambda n, r, t: has(n, pyatspi.STATE_FOCUSED))
    def path(node):
        return node.path if node is not None else None
    before = path(focused())
    for _ in range(presses):
        key(env, window_name, "Tab")
        try:
            now = wait_for("the focus after Tab in %s" % view,
                           lambda: (lambda f: f if f is not None and path(f) != before else None)(focused()), 5)
        except Missing:
            return  # the focus stayed: the walk has come round
        if not (now.name or "").strip():
            problems.append("%s: Tab stops on a %s without a name (in %s)" %
                            (view, now.getRoleName(), (now.parent.name or now.parent.getRoleName()) if now.parent else ""))
        before = path(now)


def keyed(view, node, name):
    """Whether a showing, enabled control takes the keys (Tab, or the arrows of its list or
    group), or is one of the named exceptions."""
    state = states(node)
    if not state.contains(pyatspi.STATE_SHOWING) or not state.contains(pyatspi.STATE_SENSITIVE):
        return True
    if state.contains(pyatspi.STATE_FOCUSABLE):
        return True
    return any(view == v and node.getRoleName() == role and pattern.fullmatch(name) for v, role, pattern in KEYLESS)


def start(executable, work, env, project):
    subprocess.run(["git", "init", "-q"], cwd=project, env=env, check=True)
    subprocess.run(["git", "add", "."], cwd=project, env=env, check=True)
    subprocess.run(["git", "commit", "-qm", "first"], cwd=project, env=env, check=True)
    with open(os.path.join(project, "README.md"), "a", encoding="utf-8") as changed:
        changed.write("more hello\n")
    return subprocess.Popen([executable, "--project", project, "--script", "tourProbe:narration"], env=env)


def key(env, window_name, chord):
    """A chord through the X server into the window of that title (no window manager runs)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(window_name)],
                           env=env, capture_output=True, text=True).stdout.split()
    if not found:
        raise Missing("no window titled %r to type into" % window_name)
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, check=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", chord], env=env, check=True)


def main():
    executable, work, env, project, bus = support.begin(sys.argv, "accessible_names.py", fail, "wexly-names-")
    process = None
    try:
        global pyatspi
        pyatspi = importlib.import_module("pyatspi")
        define_roles()
        try:
            wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
            process = start(executable, work, env, project)
            app = App(process.pid)
            window = wait_for("the project window", lambda: app.window("project"), 60)
        except Missing as missing:
            fail(str(missing))

        # Each view's walk reports what it misses and the next one goes on.
        walks = [("tour", lambda: walk_tour(window)), ("board", lambda: walk_board(env, window)),
                 ("note editor", lambda: walk_note_editor(env, window)),
                 ("export", lambda: walk_export(app, env, window)),
                 ("palette", lambda: walk_palette(env, window)), ("tree", lambda: walk_tree(window)),
                 ("search", lambda: walk_search(env, window)), ("source control", lambda: walk_source_control(window)),
                 ("terminal", lambda: walk_terminal(window)),
                 ("editor", lambda: walk_editor(window)), ("settings", lambda: walk_settings(app, env, window)),
                 ("start panel", lambda: walk_start_panel(env, window)), ("home", lambda: walk_home(app, env))]
        for view, walk in walks:
            try:
                walk()
            except Missing as missing:
                problems.append("%s: %s" % (view, missing))
            except Exception as error:  # a row or window that is not there as expected
                problems.append("%s: %s: %s" % (view, type(error).__name__, error))

        if problems:
            fail("%d problems:\n  %s" % (len(problems), "\n  ".join(problems)))
        print("accessible-names: every view read, every control named")
    finally:
        support.end_all(process, bus, work, speech=True)


def walk_tour(window):
    # The third stop speaks off the board: one element for the card, its texts in one name.
    card = wait_for("the tour's card", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_PANEL and "ボード外の補足" in t))
    parts = card.name.split("、")
    if not re.fullmatch(r"3 / \d+", parts[0]) or parts[1] != "ボード外の補足" or len(parts) < 4:
        problems.append("tour: the card is named %r, not position、kind、title、body" % card.name)
    for node in children(card):
        if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_FILLER) and node.name and visible(node):
            problems.append("tour: the card's text %r is heard apart from the card" % node.name)
    segments = findAll(window, lambda n, r, t: r in BUTTON and re.fullmatch(r"\d+：.+", t) is not None)
    numbers = sorted(int(s.name.split("：")[0]) for s in segments)
    if len(numbers) < 3 or numbers != list(range(1, len(numbers) + 1)):
        problems.append("tour: the rail's segments are %r" % [s.name for s in segments])
    else:
        second = [s for s in segments if s.name.startswith("2：")][0]
        press(second)
        # The place stop's card, or its folded form, which tells what it shows.
        wait_for("the second stop after its segment's press",
                 lambda: find(window, lambda n, r, t: (r == pyatspi.ROLE_PANEL and t.startswith("2 / ")) or
                              (r in BUTTON and (n.description or "").startswith("2 / 4、"))), 20)
    audit("tour", window)
    close = find(window, lambda n, r, t: r in BUTTON and t.startswith("終了"))
    if close is None:
        raise Missing("the rail has no button named 終了…")
    # The rail's painted subject is a text of its own.
    # (Not the counter or the speed, which are figures.)
    if not [c for c in children(close.parent) if c.getRole() == pyatspi.ROLE_LABEL and
            re.search(r"[^\d\s/.×%：:]", c.name or "")]:
        problems.append("tour: the rail holds no text naming the tour's subject: %r" %
                        [(c.getRoleName(), c.name) for c in children(close.parent)])
    press(close)
    wait_for("the tour to end", lambda: find(window, lambda n, r, t: r in BUTTON and t.startswith("終了")) is None, 20)


def board_list(window):
    return find(window, lambda n, r, t: r == pyatspi.ROLE_LIST and t == "はじめてのボード")


def walk_board(env, window):
    board = wait_for("the board's elements", lambda: board_list(window))
    audit("board", window)
    # A note's colour swatches: one button per colour, the note's own checked.
    note = wait_for("a note's element",
                    lambda: find(board, lambda n, r, t: r == pyatspi.ROLE_LIST_ITEM and t.endswith("、通知の文面を決める")))
    press(note)
    swatches = wait_for("the colour swatches",
                        lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_PANEL and t == "色" and n.childCount >= 5))
    colours = children(swatches)
    names = [c.name for c in colours]
    if "黄" not in names or "緑" not in names or any(c.getRole() != pyatspi.ROLE_PUSH_BUTTON for c in colours):
        problems.append("board: the swatches are %r" % names)
    else:
        if len([c for c in colours if has(c, pyatspi.STATE_CHECKED)]) > 1:
            problems.append("board: more than one swatch is checked")
        press([c for c in colours if c.name == "緑"][0])
        wait_for("the green swatch checked after its press",
                 lambda: [c.name for c in children(find(window, lambda n, r, t: r == pyatspi.ROLE_PANEL and t == "色"))
                          if has(c, pyatspi.STATE_CHECKED)] == ["緑"], 15)


def walk_note_editor(env, window):
    # A double click on a note opens its text in place, a field of its own.
    board = wait_for("the board's elements", lambda: board_list(window))
    note = wait_for("a note's element",
                    lambda: find(board, lambda n, r, t: r == pyatspi.ROLE_LIST_ITEM and t.endswith("、通知の文面を決める")))
    # The element selects its note; Return on the canvas opens the selected note's text.
    press(note)
    wait_for("the note selected", lambda: has(note, pyatspi.STATE_SELECTED), 15)
    board.queryComponent().grabFocus()
    key(env, "project", "Return")
    wait_for("the note's text field with the keys",
             lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_TEXT and has(n, pyatspi.STATE_FOCUSED)), 20)
    audit("note editor", window)
    key(env, "project", "Escape")
    wait_for("the note's text field to close",
             lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_TEXT and t == "付箋") is None, 20)


def walk_terminal(window):
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("ターミナルを開く")))
    wait_for("the terminal", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_TERMINAL), 30)
    audit("terminal", window)
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("ターミナルを閉じる")))
    wait_for("the terminal to close", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_TERMINAL) is None, 20)


def walk_export(app, env, window):
    key(env, "project", "ctrl+alt+e")

    def sheet():
        for root in [window] + app.windows():
            found = find(root, lambda n, r, t: r == pyatspi.ROLE_DIALOG and t == "書き出す")
            if found is not None:
                return found
        return None

    dialog = wait_for("the export sheet as a dialog named 書き出す", sheet, 20)
    audit("export", dialog)
    for group, choices in (("形式", None), ("倍率", ["1×", "2×", "3×"])):
        if choices is None:
            panel = find(dialog, lambda n, r, t: r == pyatspi.ROLE_PANEL and t == group)
            choices = [c.name for c in children(panel)] if panel is not None else []
            if len(choices) < 2:
                problems.append("export: the group %r holds %r" % (group, choices))
                continue
        wrong = radio_group(dialog, group, choices)
        if wrong:
            problems.append("export: " + wrong)
    key(env, "project", "Escape")
    wait_for("the export sheet to close", lambda: sheet() is None, 15)


def walk_start_panel(env, window):
    # A new board is empty: the start panel shows over it.
    key(env, "project", "ctrl+alt+n")
    wait_for("the start panel's goals", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_RADIO_BUTTON and t), 20)
    audit("start panel", window)


def walk_palette(env, window):
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("ボード・ファイル・コマンドを探す")))
    rows = wait_for("the palette's rows", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_LIST and t == "候補" and n.childCount > 2))
    items = children(rows)
    names = [i.name for i in items]
    if "はじめてのボード" not in names or any(i.getRole() != pyatspi.ROLE_LIST_ITEM for i in items):
        problems.append("palette: the rows are %r" % names)
    if not has(items[0], pyatspi.STATE_SELECTED):
        problems.append("palette: the highlighted first row is not selected")
    audit("palette", window)
    key(env, "project", "Down")
    wait_for("the second row highlighted and focused after Down",
             lambda: has(children(rows)[1], pyatspi.STATE_SELECTED) and has(children(rows)[1], pyatspi.STATE_FOCUSED), 10)
    key(env, "project", "Escape")
    wait_for("the palette to close", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_LIST and t == "候補") is None, 10)


def tree_rows(tree):
    return {c.name: c for c in children(tree)}


def walk_tree(window):
    tree = wait_for("the navigator's tree", lambda: find(window, named("ファイルとボード", pyatspi.ROLE_TREE)))
    top = tree_rows(tree)
    boards, files = top.get("ボード"), top.get("ファイル")
    if boards is None or files is None:
        raise Missing("the sections are %r" % list(top))
    if not has(boards, pyatspi.STATE_EXPANDED) or "はじめてのボード" not in tree_rows(boards):
        problems.append("tree: the boards section does not list the board open")
    elif not has(tree_rows(boards)["はじめてのボード"], pyatspi.STATE_SELECTED):
        problems.append("tree: the open board's row is not selected")
    below = tree_rows(files)
    if set(below) != {"src", "README.md"}:
        problems.append("tree: the files section holds %r" % list(below))
        return
    folder = below["src"]
    if not has(folder, pyatspi.STATE_EXPANDABLE) or has(folder, pyatspi.STATE_EXPANDED):
        problems.append("tree: the closed folder is not expandable and collapsed")
    press(folder)

    # The folder's file one level further in, once it opens.
    def opened():
        src = tree_rows(tree_rows(tree)["ファイル"])["src"]
        return has(src, pyatspi.STATE_EXPANDED) and "main.py" in tree_rows(src)

    wait_for("the folder open with its file under it", opened, 15)
    audit("tree", window)


def walk_search(env, window):
    press(find(window, named("検索", *BUTTON)))
    field = wait_for("the search field", lambda: find(window, named("プロジェクトを検索", pyatspi.ROLE_TEXT)))
    field.queryComponent().grabFocus()
    wait_for("the search field focused", lambda: has(field, pyatspi.STATE_FOCUSED), 10)
    key(env, "project", "h")
    subprocess.run(["xdotool", "type", "ello"], env=env, check=True)
    results = wait_for("the search's results", lambda: find(window, lambda n, r, t: r == pyatspi.ROLE_TREE and t == "検索結果" and n.childCount >= 2))
    files = tree_rows(results)
    if "README.md" not in files or "main.py" not in files:
        problems.append("search: the files found are %r" % list(files))
    else:
        readme = files["README.md"]
        matches = children(readme)
        if not has(readme, pyatspi.STATE_EXPANDED) or not matches or "# hello" not in [m.name for m in matches]:
            problems.append("search: README.md lists %r" % [m.name for m in matches])
        elif [m.description for m in matches if m.name == "# hello"] != ["1 行目"]:
            problems.append("search: the match's description is %r" % [m.description for m in matches])
    audit("search", window)


def walk_source_control(window):
    press(find(window, named("ソース管理", *BUTTON)))
    wait_for("the source-control page", lambda: find(window, named("コミットメッセージ", pyatspi.ROLE_TEXT)))
    audit("source control", window)
    press(find(window, named("ファイル", *BUTTON)))


def walk_editor(window):
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("エディタ面")))

    def board_gone():
        canvas = find(window, named("ボード", pyatspi.ROLE_FILLER))
        return canvas is None or not has(canvas, pyatspi.STATE_SHOWING)

    # The press is answered before the surface changes: a row pressed while the board still
    # shows is shown on the board, not opened.
    wait_for("the editor surface in place of the board", board_gone)
    tree = wait_for("the navigator's tree", lambda: find(window, named("ファイルとボード", pyatspi.ROLE_TREE)))
    press(tree_rows(tree_rows(tree)["ファイル"])["README.md"])
    try:
        wait_for("the editor's text", lambda: find(window, named("README.md", pyatspi.ROLE_TEXT)))
    except Missing:
        raise Missing("no editor text named README.md: %r" % [(r, n.getRoleName(), t) for n, r, t, p in descendants(window) if "README" in t])
    tab = find(window, named("README.md", pyatspi.ROLE_PAGE_TAB))
    if tab is None:
        problems.append("editor: no page tab named README.md")
    else:
        if not has(tab, pyatspi.STATE_SELECTED):
            problems.append("editor: the shown file's tab is not selected")
        if find(tab, named("「README.md」を閉じる", *BUTTON)) is None:
            problems.append("editor: the tab's close button is not named 「README.md」を閉じる: %r" %
                            [(c.getRoleName(), c.name) for c, r, t, p in descendants(tab)])
    audit("editor", window)
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("ボード面")))


def walk_settings(app, env, window):
    press(find(window, lambda n, r, t: r in BUTTON and t.startswith("設定（")))
    settings = wait_for("the settings window", lambda: app.window("設定"))
    not_a_filler("settings", settings)
    # The account row comes first in the sidebar, named by who is signed in.
    account = find(settings, lambda n, r, t: r in BUTTON)
    press(account)
    wait_for("the account page", lambda: find(settings, lambda n, r, t: r == pyatspi.ROLE_LABEL and t == "アカウント"), 15)
    audit("settings アカウント", settings)
    # The page list reads as a list of named items.
    general = wait_for("the page list's 一般", lambda: find(settings, named("一般", pyatspi.ROLE_LIST_ITEM)))
    if general.parent is None or general.parent.getRole() != pyatspi.ROLE_LIST:
        problems.append("settings: the page 一般 is no item of a list")
    for page in ("一般", "Wexly AI", "連携", "エディタ", "キーボードショートカット", "情報"):
        # The listed pages are items of the page list; the about row is a button of its own.
        press(wait_for("the settings page " + page, lambda: find(settings, named(page, pyatspi.ROLE_LIST_ITEM, *BUTTON))))
        wait_for("the page %s shown" % page,
                 lambda: find(settings, lambda n, r, t: r == pyatspi.ROLE_LABEL and t == page and
                              n.parent is not None and
                              n.parent.getRole() not in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM)), 15)
        audit("settings " + page, settings)
        if page == "一般":
            # From the page list on, through the about row and into the page.
            general = find(settings, named("一般", pyatspi.ROLE_LIST_ITEM))
            general.queryComponent().grabFocus()
            tab_walk("settings 一般", env, "設定", settings, 6)
        for wanted_page, group, choices in RADIO_GROUPS:
            if wanted_page == page:
                wrong = radio_group(settings, group, choices)
                if wrong:
                    problems.append("settings %s: %s" % (page, wrong))
        if page == "Wexly AI":
            field = find(settings, named("カスタム指示", pyatspi.ROLE_TEXT))
            if field is None or not (field.description or "").startswith("例："):
                problems.append("settings Wexly AI: no text named カスタム指示 with its example after")
    key(env, "設定", "ctrl+w")
    wait_for("the settings window to close", lambda: app.window("設定") is None, 15)


def walk_home(app, env):
    # The last window with a menu closing brings the home window back.
    key(env, "project", "ctrl+w")
    home = wait_for("the home window", lambda: [w for w in app.windows() if w.name != "project"] or None, 30)[0]
    not_a_filler("home", home)
    audit("home", home)
    tab_walk("home", env, home.name, home, 8)


if __name__ == "__main__":
    main()
