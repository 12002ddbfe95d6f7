#!/usr/bin/env python3
"""Draws Siltbox's icon from the program's own materials: the program itself builds a small world
(rock, water, ice, sand and lava, run for a few steps from a fixed seed, without a window), and
every cell of that scene is drawn in the colour the program gave it, on the window's black, with
the program's one-unit gaps between cells.

    python3 scripts/make-icons.py PROGRAM OUTPUT_FOLDER [NAME]

writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for every size below (the hicolor theme's layout).
Needs nothing but Python's standard library."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (48, 128, 256)
# The world, in cells: square, so that every size is a whole number of cells across.
CELLS = 16
SEED = 20
STEPS = 12
# Brush strokes, in the order the program applies them (MATERIAL:COL,ROW,SIZE): a rock floor, a
# pool of water with ice in it, sand falling into it and lava beside it, caught mid-fall.
STROKES = [
    "rock:0,15,2", "rock:15,15,2", "rock:3,15,3", "rock:8,15,3", "rock:12,15,3", "rock:1,13,2",
    "rock:14,13,2", "water:8,12,4", "sand:5,5,3", "sand:4,9,3", "lava:11,6,2", "ice:8,9,2",
]
# The window's background and the header of every scene, as docs/scene-format.md gives them.
BACKGROUND = (0, 0, 0, 255)
SIGNATURE = b"\x89SILT\r\n\x1a"
# Where the engine's state ends: version 1 puts the cell data's length there, version 2 first a
# table of material names.
AFTER_ENGINE = 2524


def scene_colours(program):
    """Runs the program without a window and reads back each cell's material and colour."""
    with tempfile.TemporaryDirectory() as folder:
        scene = os.path.join(folder, "icon.silt")
        command = [program, "--seed", str(SEED), "--size", f"{CELLS}x{CELLS}",
                   "--steps", str(STEPS), "--out", scene]
        for stroke in STROKES:
            command += ["--paint", stroke]
        subprocess.run(command, check=True, cwd=folder, env=dict(os.environ, DISPLAY=""))
        with open(scene, "rb") as f:
            data = f.read()
    if not data.startswith(SIGNATURE):
        raise SystemExit("make-icons: the program wrote no scene")
    (major,) = struct.unpack_from("<H", data, 8)
    columns, rows = struct.unpack_from("<HH", data, 12)
    at = AFTER_ENGINE
    names = ["air"]
    if major >= 2:
        names = []
        entries = data[at]
        at += 1
        for _ in range(entries):
            length = data[at]
            names.append(data[at + 1:at + 1 + length].decode("ascii"))
            at += 1 + length
    (length,) = struct.unpack_from("<I", data, at)
    cells = zlib.decompress(data[at + 4:at + 4 + length])
    count = columns * rows
    materials = cells[:count]
    colours = cells[5 * count:9 * count]
    return columns, rows, [
        None if names[materials[i]] == "air" else tuple(colours[4 * i:4 * i + 3]) + (255,)
        for i in range(count)]


def inside_rounded_square(x, y, size, radius):
    """Whether the pixel centre (x, y) lies in the square of side `size` with rounded corners."""
    cx = min(max(x + 0.5, radius), size - radius)
    cy = min(max(y + 0.5, radius), size - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius


def draw(columns, rows, cells, size):
    """The icon's RGBA rows: each cell a square one unit narrower than its pitch, as the window
    draws a world, on the background with rounded corners."""
    pitch = size // columns
    radius = size / 8
    pixels = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            if not inside_rounded_square(x, y, size, radius):
                row += bytes(4)
                continue
            column, cell_row = x // pitch, y // pitch
            colour = BACKGROUND
            if x % pitch < pitch - 1 and y % pitch < pitch - 1 and column < columns and \
                    cell_row < rows and cells[cell_row * columns + column] is not None:
                colour = cells[cell_row * columns + column]
            row += bytes(colour)
        pixels.append(bytes(row))
    return pixels


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    program, output = sys.argv[1], sys.argv[2]
    name = sys.argv[3] if len(sys.argv) == 4 else "siltbox"
    columns, rows, cells = scene_colours(os.path.abspath(program))
    for size in SIZES:
        folder = os.path.join(output, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{name}.png")
        temporary = path + ".tmp"
        with open(temporary, "wb") as f:
            f.write(png(size, size, draw(columns, rows, cells, size)))
        os.replace(temporary, path)


if __name__ == "__main__":
    main()
