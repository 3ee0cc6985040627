#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes Licenses.json: the licence of every component the built application holds.

- Debian packages that own the libraries the executable and its modules link directly (their NEEDED entries,
  found with ldd and dpkg-query -S), the C and C++ runtime aside, plus the packages given with
  --package (header-only libraries, fonts): the licence of their "Files: *" paragraph (or of
  the first upstream paragraph when there is none), its text from the License paragraph or
  /usr/share/common-licenses, the installed version and the https Source address.
- npm packages given with --npm (folders holding a package.json): name, version, licence,
  address and the text of their LICENSE file.

A licence that cannot be read fails the run: no entry is ever guessed.
Usage: licenses.py --binary EXE [--binary MODULE ...] --out FILE [--package GROUP=NAME ...] [--npm GROUP=DIR ...]
"""

import argparse
import json
import os
import re
import subprocess
import sys

from debian import copyright as dep5

RUNTIME = {"libc6", "libstdc++6", "libgcc-s1"}
COMMON = "/usr/share/common-licenses"


class Unreadable(Exception):
    pass


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise Unreadable(f"{' '.join(command)}: {result.stderr.strip()}")
    return result.stdout


def needed(binary):
    names = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", binary))
    resolved = {}
    for line in run("ldd", binary).splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=>":
            resolved[parts[0]] = parts[2]
    out = []
    for name in names:
        if name.startswith("ld-linux"):
            continue
        path = resolved.get(name)
        if not path:
            raise Unreadable(f"{name}: not found by ldd")
        out.append((name, path))
    return out


def owners(paths):
    """The package owning each path, through the file or the path it resolves to. One query for
    all of them: a query a file costs a second of the build and of its tests."""
    candidates = {path: list(dict.fromkeys((path, os.path.realpath(path)))) for path in paths}
    asked = list(dict.fromkeys(c for found in candidates.values() for c in found))
    owned = {}
    if asked:
        # Exits with 1 when some path has no package; the others are still listed.
        result = subprocess.run(["dpkg-query", "-S", *asked], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            packages, _, owned_path = line.rpartition(": ")
            if packages and owned_path in asked and not packages.startswith("diversion by"):
                owned.setdefault(owned_path, packages.split(",")[0].strip().split(":")[0])
    out = {}
    for path, found in candidates.items():
        package = next((owned[c] for c in found if c in owned), None)
        if package is None:
            raise Unreadable(f"{path}: no package owns it")
        out[path] = package
    return out


def common_text(name):
    path = os.path.join(COMMON, name.rstrip("+"))
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            return f.read()
    return None


def with_references(text):
    """A licence notice followed by the full texts it points to in the common licences."""
    out = text
    for name in dict.fromkeys(n.rstrip(".,;'\"`") for n in re.findall(re.escape(COMMON) + r"/([\w.+-]+)", text)):
        found = common_text(name)
        if not found:
            raise Unreadable(f"the notice points to {COMMON}/{name}, which is missing")
        out += "\n\n" + found
    return out


def license_text(document, synopsis):
    """The text of a licence name, or of each name of an "or"/"and" expression."""
    standalone = {p.license.synopsis: p.license.text for p in document.all_license_paragraphs()}

    def one(name):
        text = standalone.get(name, "")
        if text.strip():
            return with_references(text)
        found = common_text(name)
        if found:
            return found
        raise Unreadable(f"no text for the licence {name}")

    if synopsis in standalone or common_text(synopsis):
        return one(synopsis)
    names = [n.strip(" ()") for n in re.split(r"\s+(?:or|and)\s+|,", synopsis) if n.strip(" ()")]
    if not names:
        raise Unreadable(f"an empty licence name")
    return "\n\n".join(one(n) for n in names)


def versions(packages):
    """The installed version of each package, in one query."""
    if not packages:
        return {}
    out = {}
    listed = run("dpkg-query", "-W", "-f=${Package}\t${Version}\n", *packages)
    for line in listed.splitlines():
        name, _, version = line.partition("\t")
        out[name] = version.strip()
    return out


def debian_entry(group, package, version):
    path = f"/usr/share/doc/{package}/copyright"
    try:
        with open(path, encoding="utf-8") as f:
            document = dep5.Copyright(f, strict=False)
    except (OSError, dep5.Error, ValueError) as error:
        raise Unreadable(f"{package}: {error}")
    files = list(document.all_files_paragraphs())
    chosen = next((p for p in files if "*" in p.files), None)
    if chosen is None:
        chosen = next((p for p in files if not all(f.startswith("debian/") for f in p.files)), None)
    if chosen is None or chosen.license is None or not chosen.license.synopsis:
        raise Unreadable(f"{package}: no licence for its files")
    if chosen.license.text.strip():
        text = with_references(chosen.license.text)
    else:
        text = license_text(document, chosen.license.synopsis)
    source = (document.header.source or "").strip().split()[0] if document.header.source else ""
    return {
        "group": group,
        "name": package,
        "version": version,
        "license": chosen.license.synopsis,
        "url": source if source.startswith("https://") else "",
        "text": text,
    }


def npm_entry(group, folder):
    try:
        with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
            package = json.load(f)
    except (OSError, ValueError) as error:
        raise Unreadable(f"{folder}: {error}")
    name, version, licence = package.get("name"), package.get("version"), package.get("license")
    if not all(isinstance(v, str) and v for v in (name, version, licence)):
        raise Unreadable(f"{folder}: package.json lacks its name, version or licence")
    text = None
    for leaf in ("LICENSE", "LICENSE.md", "LICENSE.txt", "LICENCE", "license", "license.md"):
        path = os.path.join(folder, leaf)
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            break
    if not text or not text.strip():
        raise Unreadable(f"{folder}: no licence text")
    url = package.get("homepage") or ""
    repository = package.get("repository")
    if isinstance(repository, dict):
        repository = repository.get("url")
    if not (isinstance(url, str) and url.startswith("https://")) and isinstance(repository, str):
        url = re.sub(r"^git\+", "", repository)
        url = re.sub(r"\.git$", "", url)
    return {
        "group": group,
        "name": name,
        "version": version,
        "license": licence,
        "url": url if isinstance(url, str) and url.startswith("https://") else "",
        "text": text,
    }


def pair(text):
    group, sep, value = text.partition("=")
    if not sep or not group or not value:
        raise argparse.ArgumentTypeError(f"expected GROUP=VALUE, got {text}")
    return group, value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", action="append", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--library-group", default="ライブラリ")
    parser.add_argument("--package", type=pair, action="append", default=[])
    parser.add_argument("--npm", type=pair, action="append", default=[])
    args = parser.parse_args()
    try:
        chosen = []
        seen = set()
        libraries = [path for binary in args.binary for _, path in needed(binary)]
        owner = owners(libraries)
        for path in libraries:
            package = owner[path]
            if package in RUNTIME or package in seen:
                continue
            seen.add(package)
            chosen.append((args.library_group, package))
        for group, package in args.package:
            if package not in seen:
                seen.add(package)
                chosen.append((group, package))
        version = versions([package for _, package in chosen])
        entries = []
        for group, package in chosen:
            if package not in version:
                raise Unreadable(f"{package}: dpkg-query gives no version")
            entries.append(debian_entry(group, package, version[package]))
        for group, folder in args.npm:
            entries.append(npm_entry(group, folder))
    except Unreadable as error:
        print(f"licenses.py: {error}", file=sys.stderr)
        return 1
    text = json.dumps(entries, ensure_ascii=False, indent=2, sort_keys=True) + "\n"
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
