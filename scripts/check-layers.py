#!/usr/bin/env python3
"""Holds the source tree to its layers: every file under src/ belongs to one layer, and may include
headers of its own layer or of the layers below it, never of one above. No two folders (or file pairs
that stand in a layer of their own) may include each other, directly or through others. Run by the build before anything compiles, so that an
include back up fails the build; prints each offending include and exits 1.

Usage: check-layers.py SRC_DIR [STAMP_FILE]
"""
import os
import re
import sys

# Lowest first. A path belongs to the layer of the longest prefix that matches it.
LAYERS = [
    ("base", ["tunables/", "rules/", "random/", "geometry/", "text/", "files/", "fonts/", "fps/",
              "viewport/", "multi-threading/", "controls/", "input/", "gl/", "pace/"]),
    ("catalogue", ["catalogue/", "sand/particles."]),
    ("world", ["step/", "sand/"]),
    ("picture, persistence and tools", ["picture/", "persistence/", "timeline/", "tools/"]),
    ("ui", ["ui/", "panel/", "overlay/", "guide/", "status/", "screenshot/", "present/", "heat_legend/"]),
    ("session", ["session/"]),
    ("app", ["app/", "main.cpp"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    best = None
    for rank, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > best[1]):
                best = (rank, len(prefix))
    return None if best is None else best[0]


def unit_of(path):
    """The prefix that places a path in its layer: a folder, or a file pair such as sand/particles."""
    best = ""
    for _, prefixes in LAYERS:
        for prefix in prefixes:
            if path.startswith(prefix) and len(prefix) > len(best):
                best = prefix
    return best.rstrip("/.")


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    src = sys.argv[1]
    problems = []
    edges = {}
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".hpp")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            own = layer_of(path)
            if own is None:
                problems.append(f"{path}: in no layer (add its folder to scripts/check-layers.py)")
                continue
            with open(full, encoding="utf-8") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, included)):
                    continue
                theirs = layer_of(included)
                if theirs is None:
                    continue
                if theirs > own:
                    problems.append(f"{path} ({LAYERS[own][0]}) includes {included} "
                                    f"({LAYERS[theirs][0]}), a layer above it")
                a, b = unit_of(path), unit_of(included)
                if a and b and a != b:
                    edges.setdefault(a, set()).add(b)
    cycle = find_cycle(edges)
    if cycle:
        problems.append("folders include each other: " + " -> ".join(cycle))
    for problem in problems:
        print(f"check-layers: {problem}", file=sys.stderr)
    if problems:
        return 1
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as stamp:
            stamp.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
