#!/usr/bin/env python3
"""Makes the README's pictures again: a busy world with lava, water, steam, ice and glass, the
same world in the heat view, the material panel over it, a world of 576 by 288 cells where
wood burns, oil and ash float, salt dissolves and seeds grow, that world stepped back through
its timeline, a contraption built with the tools (rectangles, a fill, a line, ignite and heat),
one world run under the classic rules and under the natural ones (a pool poured, a cloud of
steam above it), and the player's program (--play) on the busy world in the heat view with its
overlay in words below the world, and with its key guide open, each taken in the real window under a private Xvfb (with Shift+F2, or from the
screen where the keys belong to the open panel).

    python3 scripts/make-pictures.py [BINARY]

The world is built by the command line (--paint and --steps with a fixed seed, saved with --out)
and opened paused, so the pictures change only when the program does."""

import contextlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Siltbox, Xvfb, wait_for  # noqa: E402

SEED = 20261216
OUT = os.path.join(ROOT, "docs", "images")
PICTURES = ["world.png", "world-heat.png", "panel.png", "materials.png", "tools.png",
            "rules-classic.png", "rules-natural.png", "rewind.png", "player.png",
            "player-guide.png"]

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

# The materials at work, in a world of 576 by 288 cells, one picture unit each: four bays
# between rock walls on a rock floor. Wood set alight; water under oil and ash; salt poured into
# water; seeds on wet dirt.
MATERIALS_SIZE = "576x288"
MATERIALS_SCENE = (
    [("rock", col, row, 12) for col in range(6, 576, 12) for row in (282,)] +
    [("rock", col, row, 8) for col in (140, 290, 430) for row in range(200, 282, 8)] +
    # Burning: a stack of wood with fire under one corner.
    [("wood", col, row, 16) for col in range(24, 130, 16) for row in range(180, 276, 16)] +
    [("fire", 30, 168, 8), ("fire", 90, 168, 8), ("fire", 128, 230, 6)] +
    # Floating: water, then oil and ash poured over it.
    [("water", col, row, 20) for col in range(160, 280, 20) for row in (266, 246, 226)] +
    [("oil", col, 200, 14) for col in range(160, 220, 14)] +
    [("ash", col, 190, 8) for col in range(230, 280, 10)] +
    # Dissolving: salt falling into water.
    [("water", col, row, 20) for col in range(310, 420, 20) for row in (266, 246)] +
    [("salt", col, row, 10) for col in range(330, 410, 20) for row in (40, 90)] +
    # Growth: dirt, water beside it and above it, seeds on the dirt.
    [("dirt", col, 270, 16) for col in range(446, 576, 16)] +
    [("water", col, 248, 12) for col in range(446, 576, 12)] +
    [("seed", col, 258, 4) for col in range(452, 576, 14)]
)
MATERIALS_STEPS = 150

# A contraption built with the tools, in a world of 144 by 72 cells: a floor and a closed tank of
# rock drawn as rectangles, the tank filled with water, a stack of wood beside it, a fuse of
# gunpowder drawn as a line along the floor to the wood and lit at its far end, a round heap of sand on the tank's roof
# and a bar of glass drawn over the water with replace on, seen a few steps after the light.
TOOLS_SIZE = "144x72"
TOOLS_EDITS = [
    "--rect", "rock:0,66,143,71",
    "--rect", "rock:8,28,50,65", "--rect", "air:10,30,48,63", "--fill", "water:30,45",
    "--rect", "wood:60,40,76,65",
    "--line", "gunpowder:77,65,140,65,1", "--ignite", "140,65,1",
    "--brush", "round", "--paint", "sand:29,23,9",
    "--replace", "on", "--line", "glass:10,40,48,40,1",
]
TOOLS_STEPS = 20
# The two rule sets side by side: a block of water poured onto a rock shelf beside a gap, and a
# cloud of steam under the ceiling. The classic world piles its water in a mound leaning right and
# keeps its steam; the natural one's pool lies level and its cloud rains.
RULES_SCENE = (
    [("rock", col, 22, 3) for col in range(1, 30, 3)] +
    [("water", 10, 12, 11)] +
    [("steam", col, 3, 5) for col in range(34, 62, 5)]
)
RULES_STEPS = 45

# The names the command line's --paint takes.
PAINT_NAME = {"molten glass": "molten-glass"}


def run_scene(args, folder, what):
    """Runs the program with `args` to make a scene file, or stops naming what could not be made."""
    result = subprocess.run(args, cwd=folder, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{what} could not be made: {result.stderr.strip()}")


def build_with_command_line(binary, folder, name="world.silt", scene_paints=SCENE, steps=STEPS,
                            size=None, rules=None):
    """The scene file made by --paint and --steps."""
    scene = os.path.join(folder, name)
    args = [binary, "--seed", str(SEED), "--steps", str(steps), "--out", scene]
    if size:
        args += ["--size", size]
    if rules:
        args += ["--rules", rules]
    for material, col, row, size in scene_paints:
        args += ["--paint", f"{PAINT_NAME.get(material, material)}:{col},{row},{size}"]
    run_scene(args, folder, "the scene")
    return scene


def build_with_tools(binary, folder, name="tools.silt"):
    """The contraption's scene, made by the tools' options and --steps."""
    scene = os.path.join(folder, name)
    run_scene([binary, "--seed", str(SEED), "--size", TOOLS_SIZE, *TOOLS_EDITS,
               "--steps", str(TOOLS_STEPS), "--out", scene], folder, "the contraption")
    return scene


@contextlib.contextmanager
def opened(binary, xvfb, folder, scene, *args):
    """The window on `scene`, paused, the pointer off the grid (no brush frame and no cell text
    in the pictures), once the status line that names the opened scene for three seconds is gone;
    closed afterwards."""
    app = Siltbox(binary, xvfb, folder, [*args, "--paused", scene],
                  f"Siltbox - {os.path.basename(scene)}")
    try:
        app.point_at(620, 340)
        time.sleep(3.5)
        yield app
    finally:
        app.close()


def take_picture(app, folder, name):
    existing = set(os.listdir(folder))
    app.xdotool("key", "shift+F2")
    new = wait_for("the picture", lambda: [f for f in os.listdir(folder)
                                           if f not in existing and f.startswith("siltbox-")
                                           and f.endswith(".png")])
    time.sleep(0.2)
    shutil.move(os.path.join(folder, new[0]), os.path.join(OUT, name))
    # The status line names the file for three seconds; it must be gone before the next picture.
    time.sleep(3.5)


def write_png(pixel, width, height, path):
    """Writes what the screen shows, pixel(x, y) -> (r, g, b), as an 8-bit RGB PNG."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def take_panel_picture(app, name):
    """The material panel, opened with Tab, with the pointer on a swatch so that its line shows.
    While the panel is open the keys are the panel's, so the picture is read from the screen."""
    app.xdotool("key", "Tab")
    wait_for("the panel", lambda: app.screenshot()(300, 16) == (160, 160, 160))
    # Salt water's name, in the liquids' row: its description shows at the panel's foot.
    app.point_at(102 + 96 * 3 + 40, 52 + 20 * 3 + 10)
    time.sleep(0.3)
    shot = app.screenshot()
    write_png(shot, *shot.size, os.path.join(OUT, name))
    app.xdotool("key", "Tab")
    wait_for("the panel gone", lambda: app.screenshot()(300, 16) != (160, 160, 160))


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(ROOT, "build", "test", "siltbox"))
    os.makedirs(OUT, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="siltbox-pictures-")
    os.symlink(os.path.join(ROOT, "fonts"), os.path.join(folder, "fonts"))
    # The harness's display comes with a user's data folder of its own, where the player's
    # program has started before: no first start's hint in the pictures.
    xvfb = Xvfb()
    try:
        with opened(binary, xvfb, folder, build_with_command_line(binary, folder)) as app:
            take_picture(app, folder, PICTURES[0])
            app.xdotool("key", "t")
            time.sleep(0.3)
            take_picture(app, folder, PICTURES[1])
            app.xdotool("key", "t")
            time.sleep(0.3)
            take_panel_picture(app, PICTURES[2])
        # The same world in the player's program: the heat view with its key and the overlay's
        # words below the world, then the key guide.
        with opened(binary, xvfb, folder, os.path.join(folder, "world.silt"), "--play") as app:
            app.xdotool("key", "t")
            time.sleep(0.3)
            take_picture(app, folder, PICTURES[8])
            app.xdotool("key", "t", "h")
            time.sleep(0.3)
            take_picture(app, folder, PICTURES[9])
        scene = build_with_command_line(binary, folder, "materials.silt", MATERIALS_SCENE,
                                        MATERIALS_STEPS, MATERIALS_SIZE)
        with opened(binary, xvfb, folder, scene) as app:
            take_picture(app, folder, PICTURES[3])
            # Rewind: 60 steps on, then 40 of them back with D, the timeline strip showing.
            app.xdotool("key", "--delay", "20", *["f"] * 60)
            app.xdotool("key", "--delay", "20", *["d"] * 40)
            time.sleep(1.0)
            take_picture(app, folder, PICTURES[7])
        with opened(binary, xvfb, folder, build_with_tools(binary, folder)) as app:
            take_picture(app, folder, PICTURES[4])
        for rules, picture in (("classic", PICTURES[5]), ("natural", PICTURES[6])):
            scene = build_with_command_line(binary, folder, f"{rules}.silt", RULES_SCENE,
                                            RULES_STEPS, rules=rules)
            with opened(binary, xvfb, folder, scene) as app:
                take_picture(app, folder, picture)
    finally:
        xvfb.close()
        shutil.rmtree(folder)
    for name in PICTURES:
        print(os.path.join("docs", "images", name))


if __name__ == "__main__":
    main()
