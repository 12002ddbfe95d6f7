#!/usr/bin/env python3
"""Holds the source tree to its layers, as src/layers.txt lists them: every file under src/ belongs
to one layer, and may include headers of its own layer or of the layers below it, never of one
above. No two folders (or file pairs that stand in a layer of their own) may include each other,
directly or through others. The layers of the core include nothing of the window library but what
platform/values.hpp gives them. Run by the build before anything compiles, so that an include back
up fails the build; prints each offending include and exits 1.

Usage: check-layers.py SRC_DIR [STAMP_FILE]
"""
import os
import re
import sys

# The one header of the core that includes the window library: its colour, vector and rectangle.
VALUES_HEADER = "platform/values.hpp"


def read_layers(path):
    """The layers of the map, lowest first, as (name, [prefix, ...], section); a line that begins
    with a space carries on the layer above it, and [section] heads the layers after it."""
    layers = []
    section = ""
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            text = line.split("#", 1)[0].rstrip()
            if not text.strip():
                continue
            if text.startswith("["):
                section = text.strip("[]")
                continue
            fields = text.split()
            if text[0].isspace():
                if not layers:
                    sys.exit(f"{path}:{number}: a continued line before any layer")
                layers[-1][1].extend(fields)
            else:
                layers.append((fields[0], fields[1:], section))
    return layers


# Filled from src/layers.txt as the check starts.
LAYERS = []

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SFML_INCLUDE = re.compile(r'^\s*#\s*include\s+<(SFML/[^>]+)>', re.MULTILINE)


def layer_of(path):
    best = None
    for rank, (_, prefixes, _) in enumerate(LAYERS):
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > best[1]):
                best = (rank, len(prefix))
    return None if best is None else best[0]


def unit_of(path):
    """The prefix that places a path in its layer: a folder, or a file pair such as sand/particles."""
    best = ""
    for _, prefixes, _ in LAYERS:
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
    LAYERS.extend(read_layers(os.path.join(src, "layers.txt")))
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
                problems.append(f"{path}: in no layer (add its folder to src/layers.txt)")
                continue
            with open(full, encoding="utf-8") as source:
                text = source.read()
            if LAYERS[own][2] == "core" and path != VALUES_HEADER:
                for library in SFML_INCLUDE.findall(text):
                    problems.append(f"{path} ({LAYERS[own][0]}, of the core) includes <{library}>: "
                                    f"the core takes the window library's values from "
                                    f"{VALUES_HEADER} alone")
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
