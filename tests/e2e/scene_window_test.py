"""Scenes in the window, through real input: Ctrl+S saves what --steps saves for the same paints
and steps, Ctrl+R brings a file's world back exactly and leaves the world alone when the file is
bad, and the title names the open scene."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, FolderTestCase, Geometry, Siltbox, block,  # noqa: E402
                     cell_pixel, cells_where, has_text, is_red, is_rock, is_sand, is_water,
                     palette_selected, wait_for)
from scene_files import bad_scenes, put  # noqa: E402


def is_black(color):
    return color == (0, 0, 0)


class SceneWindowTest(FolderTestCase):
    def start(self, *args, title):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, args, title)
        return self.app

    def shot(self):
        return self.app.screenshot()

    def wait_title(self, title):
        wait_for(f"the title {title!r}", lambda: self.app.title() == title)

    def errors(self):
        # SFML has its own lines under Xvfb (no vertical sync); ours start with the name.
        return [line for line in self.app.error_output().splitlines()
                if line.startswith("siltbox:")]

    def pick(self, index):
        self.app.pick(index)

    def paint(self, cell, predicate, cells):
        """Holds the left button over a cell until every cell of `cells` passes `predicate`."""
        self.app.point_at(*cell_pixel(*cell))
        self.app.xdotool("mousedown", "1")
        wait_for(f"paint around {cell}",
                 lambda: cells <= cells_where(self.shot(), predicate))
        self.app.xdotool("mouseup", "1")

    def still_grid(self):
        """The grid's colours when two looks some frames apart agree, else None."""
        first = self.grid_colors()
        self.app.wait_frames(0.1)
        return first if self.grid_colors() == first else None

    def grid_colors(self):
        """Every cell's colour, but for those under the status line and the general text."""
        shot = self.shot()
        return {(x, y): shot(*cell_pixel(x, y)) for x in range(64) for y in range(3, 32)
                if y < 29 or x >= 26}

    def test_the_window_saves_what_the_command_line_saves(self):
        app = self.start("--seed", "7", "--paused", "w.silt", title="Siltbox - w.silt")
        self.pick(0)  # sand
        app.point_at(*cell_pixel(32, 4))
        for _ in range(4):  # 5 -> 9
            app.xdotool("click", "4")
        wait_for("the 9-wide outline", lambda: is_red(self.shot()(250, 40)) and
                 is_red(self.shot()(332, 40)))
        self.paint((32, 4), is_sand, block(range(28, 37), range(0, 9)))
        self.pick(2)  # water
        app.point_at(*cell_pixel(10, 2))
        for _ in range(2):  # 9 -> 7
            app.xdotool("click", "5")
        wait_for("the 7-wide outline", lambda: is_red(self.shot()(61, 40)) and
                 is_red(self.shot()(125, 40)) and not is_red(self.shot()(250, 40)))
        self.paint((10, 2), is_water, block(range(7, 14), range(3, 6)))
        app.move_pointer(620, 340)  # off the grid, so nothing more is painted
        app.xdotool("key", "--delay", "10", *["f"] * 20)
        self.assertFalse(os.path.exists(self.path("w.silt")))
        app.xdotool("key", "ctrl+s")
        wait_for("w.silt", lambda: os.path.exists(self.path("w.silt")))
        self.assertEqual(self.errors(), [])

        self.command_line("--seed", "7", "--paint", "sand:32,4,9", "--paint", "water:10,2,7",
                          "--steps", "20", "--out", "c.silt")
        self.assertEqual(self.read("w.silt"), self.read("c.silt"))
        self.assertEqual(app.title(), "Siltbox - w.silt")

    def test_revert_restores_a_good_file_and_keeps_the_world_for_a_bad_one(self):
        self.command_line("--seed", "3", "--paint", "sand:20,12,9", "--paint", "water:45,12,9",
                          "--steps", "5", "--out", "good.silt")
        good = self.read("good.silt")
        app = self.start("--paused", "good.silt", title="Siltbox - good.silt")
        wait_for("the scene's sand", lambda: len(cells_where(self.shot(), is_sand)) >= 70)
        # Something of our own, so a good revert has something to undo.
        self.pick(1)  # rock
        self.paint((5, 20), is_rock, block(range(3, 8), range(18, 23)))
        app.move_pointer(620, 340)
        painted = self.grid_colors()
        app.xdotool("key", "f")
        # The step has been drawn once the picture has changed (the scene's water is still
        # falling) and then holds still, as a paused world does.
        wait_for("the step to show", lambda: self.grid_colors() != painted)
        before = wait_for("the paused world to hold still", self.still_grid)

        for name, content, reason in bad_scenes(good):
            with self.subTest(name):
                put(self.path("good.silt"), content)
                count = len(self.errors())
                app.xdotool("key", "ctrl+r")
                wait_for("the refusal", lambda: len(self.errors()) > count)
                message = self.errors()[-1]
                self.assertTrue(message.startswith("siltbox: cannot open scene good.silt: "),
                                message)
                self.assertIn(reason, message)
                self.assertEqual(self.grid_colors(), before)
        self.assertEqual(app.title(), "Siltbox - good.silt")

        # The good file again: our rock goes, the scene's world comes back exactly, and the
        # pause state and the palette stay as they were.
        put(self.path("good.silt"), good)
        app.xdotool("key", "ctrl+r")
        wait_for("the rock to go", lambda: not cells_where(self.shot(), is_rock))
        self.assertTrue(palette_selected(self.shot(), 1))
        self.assertTrue(has_text(self.shot(), 15, 270, 70, 284), "still paused")
        os.remove(self.path("good.silt"))
        app.xdotool("key", "ctrl+s")
        wait_for("good.silt saved again", lambda: os.path.exists(self.path("good.silt")))
        self.assertEqual(self.read("good.silt"), good)

    def test_saving_without_a_scene_names_a_new_file(self):
        app = self.start("--paused", title="Siltbox")
        self.pick(0)
        self.paint((30, 15), is_sand, block(range(28, 33), range(13, 18)))
        app.xdotool("key", "ctrl+s")
        saved = wait_for("a new scene file", lambda: [name for name in os.listdir(self.dir)
                                                      if name.endswith(".silt")])
        self.assertEqual(len(saved), 1)
        self.assertRegex(saved[0], r"^siltbox-\d{8}-\d{6}\.silt$")
        self.wait_title(f"Siltbox - {saved[0]}")
        # The status line says so, over the top of the picture.
        self.assertTrue(has_text(self.shot(), 4, 4, 200, 24))
        self.assertEqual(self.errors(), [])

    def test_n_switches_the_rules_and_undo_takes_the_switch_back(self):
        app = self.start("--paused", self.path("rules.silt"), title="Siltbox - rules.silt")

        def saved_version():
            if os.path.exists(self.path("rules.silt")):
                os.remove(self.path("rules.silt"))
            app.xdotool("key", "ctrl+s")
            wait_for("rules.silt saved", lambda: os.path.exists(self.path("rules.silt")))
            return int.from_bytes(self.read("rules.silt")[8:10], "little")

        self.assertEqual(saved_version(), 2)
        # The status line of the save must be gone before the switch's shows.
        wait_for("the status line gone", lambda: not has_text(self.shot(), 4, 4, 200, 24))
        app.xdotool("key", "n")
        wait_for("the status line naming the rules", lambda: has_text(self.shot(), 4, 4, 200, 24))
        self.assertEqual(saved_version(), 4)
        # Undo and redo take the switch back and make it again; each save waits for them.
        app.xdotool("key", "ctrl+z")
        wait_for("the classic rules back", lambda: saved_version() == 2)
        app.xdotool("key", "ctrl+y")
        wait_for("the natural rules again", lambda: saved_version() == 4)
        self.assertEqual(self.errors(), [])

    def test_a_failed_save_says_why_and_keeps_the_world(self):
        app = self.start("--paused", "missing/x.silt", title="Siltbox - x.silt")
        self.pick(0)
        self.paint((30, 15), is_sand, block(range(28, 33), range(13, 18)))
        app.move_pointer(620, 340)
        before = wait_for("the painted world", self.grid_colors)
        app.xdotool("key", "ctrl+s")
        wait_for("the failure", lambda: self.errors())
        self.assertEqual(self.errors(), ["siltbox: cannot save scene missing/x.silt: "
                                         "No such file or directory"])
        self.assertEqual(self.grid_colors(), before)
        self.assertEqual(sorted(os.listdir(self.dir)), ["fonts"])
        # Plain S means nothing, and plain R (replace) changes no cell.
        app.xdotool("key", "s", "r")
        app.wait_frames()
        self.assertEqual(self.grid_colors(), before)
        self.assertEqual(len(self.errors()), 1)

    def test_a_utf8_name_is_decoded_for_the_title(self):
        # A scene that does not exist yet: the window opens on a new world under its name.
        name = "caf\u00e9 \u6c99.silt"
        # The only window on this display.
        self.app = app = Siltbox(BINARY, self.xvfb, self.dir, ["--paused", name],
                                 pattern="^Siltbox")
        out = subprocess.run(["xdotool", "getwindowname", str(app.wid)], env=self.xvfb.env,
                             capture_output=True, check=True)
        self.assertEqual(out.stdout.decode("utf-8"), f"Siltbox - {name}\n")
        # Saved under its name, byte for byte, the title stays.
        app.xdotool("key", "ctrl+s")
        wait_for("the scene saved", lambda: os.path.exists(self.path(name)))
        self.assertEqual(self.errors(), [])
        out = subprocess.run(["xdotool", "getwindowname", str(app.wid)], env=self.xvfb.env,
                             capture_output=True, check=True)
        self.assertEqual(out.stdout.decode("utf-8"), f"Siltbox - {name}\n")

    def test_a_name_that_would_pass_for_another_is_escaped_in_the_title(self):
        # U+202E would show "erif" as "fire", and a zero-width space hides in plain sight.
        name = "\u202eerif\u200b.silt"
        self.app = app = Siltbox(BINARY, self.xvfb, self.dir, ["--paused", name],
                                 pattern="^Siltbox")
        out = subprocess.run(["xdotool", "getwindowname", str(app.wid)], env=self.xvfb.env,
                             capture_output=True, check=True)
        self.assertEqual(out.stdout.decode("utf-8"),
                         "Siltbox - \\342\\200\\256erif\\342\\200\\213.silt\n")

    def test_scenes_of_every_size_open_in_the_window(self):
        # The limits and a lopsided size: each file keeps its size, and the window draws it on
        # that size's pitch.
        for columns, rows, cell in [(576, 288, (300, 150)), (1, 288, (0, 40)), (576, 1, (9, 0)),
                                    (100, 7, (50, 3))]:
            with self.subTest(f"{columns}x{rows}"):
                name = f"s{columns}x{rows}.silt"
                x, y = cell
                self.command_line("--size", f"{columns}x{rows}", "--paint", f"rock:{x},{y},3",
                                  "--steps", "1", "--out", name)
                app = self.start("--paused", name, title=f"Siltbox - {name}")
                geometry = Geometry(columns, rows)
                expected = geometry.brush_block(3, *geometry.inside(x, y))
                # Around the stroke only: the overlay's antialiased text has greys of its own.
                around = {(cx, cy) for cx in range(x - 3, x + 4) for cy in range(y - 3, y + 4)
                          if 0 <= cx < columns and 0 <= cy < rows}

                def rock_around():
                    shot = self.shot()
                    return {c for c in around
                            if is_rock(shot(*cell_pixel(*c, geometry=geometry)))} == expected
                wait_for("the scene's rock", rock_around)
                app.close()
                self.app = None


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
