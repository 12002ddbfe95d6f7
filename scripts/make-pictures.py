#!/usr/bin/env python3
"""Makes the README's pictures again: a busy world with lava, water, steam, ice and glass, and
the same world in the heat view, each taken with F2 in the real window under a private Xvfb.

    python3 scripts/make-pictures.py [BINARY]

The world is built by the command line (--paint and --steps with a fixed seed, saved with --out)
and opened paused, so the pictures change only when the program does."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Siltbox, Xvfb, wait_for  # noqa: E402

SEED = 20261216
OUT = os.path.join(ROOT, "docs", "images")
PICTURES = ["world.png", "world-heat.png"]

# The scene, as (material, column, row, brush size): a rock basin of water around a block of ice,
# with lava poured in, a pool of lava against the basin's left wall, a bar of glass under
# molten glass, a pile of sand and a cloud of steam. Painted in this order.
SCENE = (
    [("rock", col, 30, 5) for col in range(30, 63, 5)] +
    [("rock", 30, row, 5) for row in (20, 25)] + [("rock", 61, row, 5) for row in (20, 25)] +
    [("ice", col, 25, 7) for col in (38, 45)] +
    [("water", col, row, 5) for col in range(35, 58, 5) for row in (26, 22)] +
    [("lava", 22, 26, 7), ("lava", 22, 20, 7), ("lava", 55, 12, 3)] +
    [("glass", col, 14, 3) for col in range(4, 17, 3)] +
    [("molten glass", 10, 9, 5)] +
    [("sand", 10, 27, 7)] +
    [("steam", 48, 5, 5)]
)
STEPS = 15

# The names the command line's --paint takes.
PAINT_NAME = {"molten glass": "molten-glass"}


def build_with_command_line(binary, folder):
    """The scene file made by --paint and --steps."""
    scene = os.path.join(folder, "world.silt")
    args = [binary, "--seed", str(SEED), "--steps", str(STEPS), "--out", scene]
    for material, col, row, size in SCENE:
        args += ["--paint", f"{PAINT_NAME.get(material, material)}:{col},{row},{size}"]
    result = subprocess.run(args, cwd=folder, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"the scene could not be made: {result.stderr.strip()}")
    return scene


def take_picture(app, folder, name):
    existing = set(os.listdir(folder))
    app.xdotool("key", "F2")
    new = wait_for("the picture", lambda: [f for f in os.listdir(folder)
                                           if f not in existing and f.startswith("siltbox-")
                                           and f.endswith(".png")])
    time.sleep(0.2)
    shutil.move(os.path.join(folder, new[0]), os.path.join(OUT, name))
    # The status line names the file for three seconds; it must be gone before the next picture.
    time.sleep(3.5)


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(ROOT, "build", "test", "siltbox"))
    os.makedirs(OUT, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="siltbox-pictures-")
    os.symlink(os.path.join(ROOT, "fonts"), os.path.join(folder, "fonts"))
    xvfb = Xvfb()
    try:
        scene = build_with_command_line(binary, folder)
        app = Siltbox(binary, xvfb, folder, ["--paused", scene], "Siltbox - world.silt")
        try:
            # Off the grid: no brush frame and no cell text in the pictures.
            app.point_at(620, 340)
            # The status line names the opened scene for three seconds.
            time.sleep(3.5)
            take_picture(app, folder, PICTURES[0])
            app.xdotool("key", "t")
            time.sleep(0.3)
            take_picture(app, folder, PICTURES[1])
        finally:
            app.close()
    finally:
        xvfb.close()
        shutil.rmtree(folder)
    for name in PICTURES:
        print(os.path.join("docs", "images", name))


if __name__ == "__main__":
    main()
