#!/usr/bin/env python3
"""Runs moc through a cache that every clone on the machine shares, as the compiler cache does.

moc_cache.py MOC SOURCE_ROOT -- ARGUMENTS...

A fresh clone runs moc on every header again, about half a processor-second each, most of it
reading the Qt headers the file includes: hundreds of seconds of the build that no compiler
cache keeps. An entry is found by moc's identity, its arguments and the file's text, with the
clone's root written out of them, and holds only while every file moc read for it (its
dependency file lists them, system headers included) still has the text it had: otherwise
moc runs and the entry is written again. A call whose outputs are not the usual two (the file
and its dependency file) runs moc as it is.
"""
import hashlib
import os
import sys

ROOT_MARK = "@WEXLY_SOURCE_ROOT@"


def digest_of_file(path):
    h = hashlib.blake2b(digest_size=20)
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def dependency_paths(text):
    # "target: dep \<newline>  dep ..." with spaces in names escaped.
    body = text.split(": ", 1)[1] if ": " in text else ""
    body = body.replace("\\\n", " ").replace("\\ ", "\0")
    return [word.replace("\0", " ") for word in body.split() if word]


def note(what, path):
    # WEXLY_MOC_CACHE_LOG names a file that gets a line a call, to see what the cache served.
    log = os.environ.get("WEXLY_MOC_CACHE_LOG")
    if log:
        with open(log, "a") as file:
            file.write(f"{what} {path}\n")


def run_moc(moc, arguments):
    import subprocess  # only on a miss: its import costs a tenth of a hit

    return subprocess.call([moc] + arguments)


def main():
    if len(sys.argv) < 4 or sys.argv[3] != "--":
        print("usage: moc_cache.py MOC SOURCE_ROOT -- ARGUMENTS...", file=sys.stderr)
        return 2
    moc, root, arguments = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[4:]
    cache_home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    store = os.path.join(cache_home, "wexly", "moc")

    output = None
    depfile = False
    inputs = []
    skip = False
    for i, argument in enumerate(arguments):
        if skip:
            skip = False
            continue
        if argument == "-o" and i + 1 < len(arguments):
            output = arguments[i + 1]
            skip = True
        elif argument.startswith("-o") and len(argument) > 2:
            output = argument[2:]
        elif argument == "--output-dep-file":
            depfile = True
        elif argument in ("--include", "-I", "-D", "-U", "-F", "-M"):
            skip = True
        elif argument.startswith("-"):
            # Anything writing elsewhere, or naming its dependency file, runs as it is.
            if argument.startswith(("--dep-file", "--output-json", "--collect-json", "@")):
                return run_moc(moc, arguments)
        else:
            inputs.append(argument)
    if output is None or not depfile or len(inputs) != 1 or not os.path.isfile(inputs[0]):
        return run_moc(moc, arguments)

    def marked(text):
        return text.replace(root + "/", ROOT_MARK + "/")

    def unmarked(text):
        return text.replace(ROOT_MARK + "/", root + "/")

    key = hashlib.blake2b(digest_size=20)
    moc_stat = os.stat(moc)
    key.update(f"{os.path.realpath(moc)}\0{moc_stat.st_size}\0{moc_stat.st_mtime_ns}\0".encode())
    for argument in arguments:
        key.update(marked(argument).encode("utf-8", "surrogateescape") + b"\0")
    key.update(digest_of_file(inputs[0]).encode())
    name = key.hexdigest()
    entry_path = os.path.join(store, name[:2], name)
    dep_output = output + ".d"

    try:
        with open(entry_path, "rb") as file:
            entry = file.read().decode("utf-8", "surrogateescape")
        head, generated, dependencies = entry.split("\0", 2)
        held = True
        for line in head.splitlines():
            digest, path = line.split(" ", 1)
            path = unmarked(path)
            try:
                if digest_of_file(path) != digest:
                    held = False
                    break
            except OSError:
                held = False
                break
        if held:
            for path, text in ((output, generated), (dep_output, dependencies)):
                with open(path, "wb") as file:
                    file.write(unmarked(text).encode("utf-8", "surrogateescape"))
            # Its time says when it was last used, for the pruning below.
            os.utime(entry_path)
            note("hit", inputs[0])
            return 0
    except (OSError, ValueError):
        pass

    note("miss", inputs[0])
    status = run_moc(moc, arguments)
    if status != 0:
        return status
    try:
        with open(output, "rb") as file:
            generated = file.read().decode("utf-8", "surrogateescape")
        with open(dep_output, "rb") as file:
            dependencies = file.read().decode("utf-8", "surrogateescape")
        lines = []
        for path in dependency_paths(dependencies):
            if "\n" in path:
                return 0
            lines.append(f"{digest_of_file(path)} {marked(path)}")
        import tempfile

        # Written whole under another name first: clones building at once read old or new.
        os.makedirs(os.path.dirname(entry_path), exist_ok=True)
        with tempfile.NamedTemporaryFile("wb", dir=os.path.dirname(entry_path), delete=False) as file:
            file.write(("\n".join(lines) + "\0" + marked(generated) + "\0" + marked(dependencies)).encode("utf-8", "surrogateescape"))
            temporary = file.name
        os.replace(temporary, entry_path)
        if int(name[:2], 16) < 4:
            prune(store)
    except OSError:
        pass
    return 0


def prune(store, days=30):
    # Now and then, as an entry is written: entries unused for a month go.
    import time
    limit = time.time() - days * 86400
    for folder, _, files in os.walk(store):
        for file in files:
            path = os.path.join(folder, file)
            try:
                if os.stat(path).st_mtime < limit:
                    os.unlink(path)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
