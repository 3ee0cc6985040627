# SPDX-License-Identifier: GPL-3.0-or-later
"""What the screen-reader scripts share: their peers, the case's own folders and project, the
accessibility bus, the waits, and the ending of what they started.

A failure goes to the script's own `fail` (each prints its own prefix and exits 1), passed in
where one can happen here. Importing this module starts nothing: pyatspi is imported by the
scripts once the accessibility bus runs (importing it would start one)."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


def check_session(argv, script, fail, git=True):
    """The application's executable from the command line, once the bus, the X server and (for
    the scripts that drive the window or make a repository) xdotool and git are there."""
    if len(argv) != 2:
        fail("usage: %s WEXLY" % script)
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("no session bus (run under dbus-run-session)")
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under xvfb-run)")
    if git and (not shutil.which("xdotool") or not shutil.which("git")):
        fail("xdotool and git are needed (scripts/setup installs them)")
    return argv[1]


def private_folders(prefix):
    """A temporary work folder and an environment whose HOME and XDG folders (0700) are in it."""
    work = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ)
    for name, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(work, folder)
        os.makedirs(path, mode=0o700)
        env[name] = path
    return work, env


def small_git_project(work, env):
    """A git identity in the environment and a project of a Python source and a README, not yet
    a repository."""
    env.update(GIT_AUTHOR_NAME="Tester", GIT_AUTHOR_EMAIL="tester@example.test", GIT_COMMITTER_NAME="Tester",
               GIT_COMMITTER_EMAIL="tester@example.test", GIT_CONFIG_NOSYSTEM="1")
    project = os.path.join(work, "project")
    os.makedirs(os.path.join(project, "src"))
    with open(os.path.join(project, "src", "main.py"), "w", encoding="utf-8") as source:
        source.write("print('hello')\n")
    with open(os.path.join(project, "README.md"), "w", encoding="utf-8") as readme:
        readme.write("# hello\n")
    return project


def returning_user(work):
    """The stored preferences of one who has seen the introduction: the first-run intro would
    cover the window."""
    preferences = os.path.join(work, "config", "Wexly", "Wexly")
    os.makedirs(preferences)
    with open(os.path.join(preferences, "io.wexly.Wexly.json"), "w", encoding="utf-8") as stored:
        stored.write('{"intro.seen": true}\n')


def launcher_path(fail):
    for candidate in (shutil.which("at-spi-bus-launcher"), "/usr/libexec/at-spi-bus-launcher",
                      "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    fail("at-spi-bus-launcher is missing (scripts/setup installs at-spi2-core)")


def start_accessibility_bus(env, fail):
    """The application told to speak to readers on X, and the accessibility bus started."""
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    # What the bus starts for the app (the desktop's keyring) keeps its files in the work folder
    # too, not in the HOME the bus was started with.
    subprocess.run(["dbus-update-activation-environment"] +
                   [f"{name}={env[name]}" for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")],
                   check=True)
    return subprocess.Popen([launcher_path(fail), "--launch-immediately"], env=env)


def begin(argv, script, fail, prefix, git_project=True):
    """The peers checked, the case's own folders, a returning user's preferences, the project
    (with `git_project` the small one, else an empty folder) and the accessibility bus: the
    executable, the work folder, the environment, the project and the bus."""
    executable = check_session(argv, script, fail, git=git_project)
    work, env = private_folders(prefix)
    if git_project:
        project = small_git_project(work, env)
    else:
        project = os.path.join(work, "project")
        os.makedirs(project)
    returning_user(work)
    return executable, work, env, project, start_accessibility_bus(env, fail)


class Missing(Exception):
    """What a view was expected to show did not come: the view's walk ends there."""


# What a wait allows: the instrumented application on a busy two-core machine (CI's, its cores
# shared with other tests) takes several times what it takes on idle cores, and each look may
# walk the whole tree over the bus. A wait only lasts that long when what it waits for never comes.
SLOW_MACHINE = 3


def wait_for(what, probe, seconds=30.0):
    deadline = time.monotonic() + seconds * SLOW_MACHINE
    while True:
        # The last look starts after the deadline: a look that began before it may have taken
        # long enough to miss what came meanwhile.
        last = time.monotonic() >= deadline
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        if last:
            raise Missing("timed out after %d s waiting for %s" % (seconds * SLOW_MACHINE, what))
        time.sleep(0.2)


def end_speech_service(runtime):
    # The tour's voice starts a speech service of the case's own, which leaves its session and
    # would outlive the row: it is ended by the process id it wrote.
    try:
        with open(os.path.join(runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid"), encoding="ascii") as file:
            pid = int(file.read().strip())
    except (OSError, ValueError):
        return
    for wanted in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, wanted)
        except ProcessLookupError:
            return
        for _ in range(20):
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.1)


def end_all(process, bus, work, speech=False):
    """SIGTERM to the application (SIGKILL after 10 s), the bus ended, with `speech` the tour's
    speech service too, and the work folder removed."""
    if process is not None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    bus.terminate()
    try:
        bus.wait(5)
    except subprocess.TimeoutExpired:
        bus.kill()
    if speech:
        end_speech_service(os.path.join(work, "runtime"))
    shutil.rmtree(work, ignore_errors=True)
