#!/usr/bin/env python3
"""The layer rule: no folder includes from a folder above it.

The folders build on each other in this order: platform, resources, core,
encoder and decoder (side by side), shell. Every quoted #include of the
product's sources and of tests/platform must name a file of its own folder's
rank or below. A test folder's include of a shared test header counts as the
includes that header makes, so tests/platform cannot reach core through one.

Usage: check_includes.py SOURCE_DIR    (prints each include that breaks the
rule and exits 1; exits 0 when there is none)

PENDING names breaks that are allowed for a while: one that stops occurring
must leave the list, so the list only shrinks.
"""
import os
import re
import sys

RANKS = {"platform": 0, "resources": 1, "core": 2, "encoder": 3, "decoder": 3, "shell": 4}
CHECKED = list(RANKS) + ["tests/platform"]
SOURCE_SUFFIXES = (".h", ".cpp")
PENDING = set()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_of(path):
    """The rank of a file named from the tree's root, or None outside the layers."""
    top = path.split("/", 1)[0]
    if path.startswith("tests/platform/"):
        return RANKS["platform"]
    return RANKS.get(top)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def breaks(root, path, rank, seen, via):
    """The includes reached from `path` that lie above `rank`, each as a pair:
    the break without line numbers (as PENDING names it) and where it is."""
    found = []
    for number, name in includes(root, path):
        target = rank_of(name)
        if target is not None and target > rank:
            if via:
                found.append((f"{via[0]}: includes {name} through {path}", f"{via[1]}, {path}:{number}"))
            else:
                found.append((f"{path}: includes {name}", f"{path}:{number}"))
        elif target is None and name.startswith("tests/") and name not in seen:
            seen.add(name)
            if os.path.exists(os.path.join(root, name)):
                found += breaks(root, name, rank, seen, via or (path, f"{path}:{number}"))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    problems = []
    files = 0
    for folder in CHECKED:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                files += 1
                problems += breaks(root, path, rank_of(path), set(), None)
    if files == 0:
        print(f"no sources found under {root}")
        return 1
    failed = False
    for key, where in problems:
        if key not in PENDING:
            print(f"{key} ({where})")
            failed = True
    for p in sorted(PENDING - {key for key, _ in problems}):
        print(f"no longer occurs, to be taken off PENDING: {p}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
