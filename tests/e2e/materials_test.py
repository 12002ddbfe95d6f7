"""A player's own materials, without building anything: a material file with a material and a
reaction, through --materials and --steps (and --info, which names the material where its file
is not given), a bad file refused with its place, and in the window the panel showing a material
of a file in the player's materials folder."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, Siltbox, Xvfb, has_text, run_without_display, wait_for  # noqa: E402

FIZZ_COLOUR = (200, 10, 200)
FIZZ = """[[material]]
name = "fizz"
group = "powders"
moves = "powder"
density = 1.0
color = [200, 10, 200]
color_spread = 0
description = "turns the water it touches into glass"

[[reaction]]
a = "fizz"
b = "water"
a_becomes = "fizz"
b_becomes = "glass"
chance = 1.0
"""
# The status line over the top of the picture, in window pixels at the first size.
STATUS_BOX = (8, 4, 300, 22)


def counts(info):
    """The cell counts that --info prints, by material."""
    found = {}
    for line in info.splitlines():
        name, _, value = line.partition(": ")
        if value.isdigit():
            found[name] = int(value)
    return found


class MaterialFilesTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        os.symlink(os.path.join(os.path.dirname(__file__), "..", "..", "fonts"),
                   os.path.join(self.dir, "fonts"))
        self.write("fizz.toml", FIZZ)

    def tearDown(self):
        self.work.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_program(self, *args):
        return run_without_display(self.dir, *args, timeout=60)

    def test_a_file_adds_a_material_and_its_reaction_to_steps_and_info(self):
        made = self.run_program("--steps", "5", "--size", "40x20", "--materials", "fizz.toml",
                                "--rect", "fizz:0,19,19,19", "--rect", "water:20,19,39,19",
                                "--out", "fizz.silt")
        self.assertEqual(made.returncode, 0, made.stderr)
        info = self.run_program("--info", "fizz.silt", "--materials", "fizz.toml")
        self.assertEqual(info.returncode, 0, info.stderr)
        found = counts(info.stdout)
        self.assertEqual(found["fizz"], 20)
        self.assertGreater(found["glass"], 0, "fizz turned the water beside it into glass")
        # Without the file the scene is refused, naming the material it lacks.
        self.write("other.toml", FIZZ.replace('"fizz"', '"buzz"'))
        refused = self.run_program("--info", "fizz.silt", "--materials", "other.toml")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("it holds a material this Siltbox does not know: 'fizz'", refused.stderr)

    def test_a_bad_file_is_refused_with_its_place_and_steps_exits_2(self):
        self.write("bad.toml", FIZZ.replace("density = 1.0", "density = \"heavy\""))
        for args in (["--steps", "1", "--out", "x.silt"], ["--info", "x.silt"]):
            with self.subTest(args=args):
                result = self.run_program(*args, "--materials", "bad.toml")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr,
                                 "siltbox: material file refused: bad.toml:5:11: "
                                 "'density' wants a number\n")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "x.silt")))


class PlayersFolderTest(unittest.TestCase):
    """The player's program reads the materials folder of the user's data folder."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        os.symlink(os.path.join(os.path.dirname(__file__), "..", "..", "fonts"),
                   os.path.join(self.dir, "fonts"))
        folder = os.path.join(self.dir, "data", "siltbox", "materials")
        os.makedirs(folder)
        with open(os.path.join(folder, "fizz.toml"), "w", encoding="utf-8") as f:
            f.write(FIZZ)
        self.xvfb = Xvfb()
        self.xvfb.env["XDG_DATA_HOME"] = os.path.join(self.dir, "data")
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        self.xvfb.close()
        self.work.cleanup()

    def fizz_shown(self):
        shot = self.app.screenshot()
        width, height = shot.size
        return any(shot(x, y) == FIZZ_COLOUR
                   for y in range(0, height, 2) for x in range(0, width, 2))

    def test_the_panel_shows_a_material_of_the_folder(self):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--play", "--paused"])
        self.app.wait_frames()
        self.assertFalse(self.fizz_shown())
        self.app.xdotool("key", "Tab")
        self.app.xdotool("type", "--delay", "20", "fizz")
        wait_for("fizz's swatch in the panel", self.fizz_shown)

    def test_a_bad_file_is_told_on_the_status_line_and_the_window_goes_on(self):
        with open(os.path.join(self.dir, "bad.toml"), "w", encoding="utf-8") as f:
            f.write("colour = 1\n")
        self.app = Siltbox(BINARY, self.xvfb, self.dir,
                           ["--play", "--paused", "--materials", "bad.toml"])
        wait_for("the status line", lambda: has_text(self.app.screenshot(), *STATUS_BOX))
        self.assertIn("material file refused: bad.toml:1:1: unknown key 'colour'",
                      self.app.error_output())
        # The folder's file was added all the same.
        self.app.xdotool("key", "Tab")
        self.app.xdotool("type", "--delay", "20", "fizz")
        wait_for("fizz's swatch in the panel", self.fizz_shown)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
