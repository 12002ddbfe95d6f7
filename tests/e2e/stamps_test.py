"""Stamps and the scene browser in the player's window, through real input: a rectangle copied
with Ctrl+C and a drag is kept as a stamp file, pasted turned with Ctrl+V and R, and taken again
from the library (K); Ctrl+O lists the saved scenes, typing narrows them, and Enter opens one,
while a file that cannot be opened is listed as such and leaves the world alone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, FolderTestCase, Siltbox, cell_pixel, cells_where,  # noqa: E402
                     is_rock, is_sand, is_water, wait_for)

# The browser's first tile in the 640 by 360 window: its thumbnail's box, and a point on it.
FIRST_THUMBNAIL = (27, 55, 135, 109)
FIRST_TILE = (83, 98)


class StampsTest(FolderTestCase):
    def setUp(self):
        super().setUp()
        # The user's data folder, where the stamps are kept, is the test's own.
        self.data = self.path("data")
        self.xvfb.env["XDG_DATA_HOME"] = self.data
        self.stamps = os.path.join(self.data, "siltbox", "stamps")

    def start(self, *args, title="Siltbox"):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, ("--play", "--paused", *args), title)
        return self.app

    def shot(self):
        return self.app.screenshot()

    def cells(self, predicate):
        """The cells that pass, but for the rows under the status line."""
        return {cell for cell in cells_where(self.shot(), predicate) if cell[1] >= 3}

    def key(self, *keys):
        self.app.xdotool("key", "--delay", "30", *keys)

    def drag(self, start, end):
        """The left button down on one cell, moved and let go on another."""
        self.app.move_pointer(*cell_pixel(*start))
        self.app.xdotool("mousedown", "1")
        self.app.move_pointer(*cell_pixel(*end))
        self.app.xdotool("mouseup", "1")

    def click_cell(self, cell, button="1"):
        self.app.move_pointer(*cell_pixel(*cell))
        self.app.xdotool("click", button)

    def red_text_in_tile(self):
        """Whether the first tile's box shows the red words of a file that cannot be opened."""
        shot = self.shot()
        left, top, right, bottom = FIRST_THUMBNAIL
        return any(r > 200 and g < 170 and b < 170 for r, g, b in
                   (shot(x, y) for x in range(left, right) for y in range(top, bottom)))

    def stamp_files(self):
        return sorted(os.listdir(self.stamps)) if os.path.isdir(self.stamps) else []

    def test_a_stamp_is_copied_turned_pasted_and_taken_again_from_the_library(self):
        # Two rows of rock four cells long, with one cell of sand under the right end.
        # Clear of the status line over the top rows.
        self.command_line("--steps", "0", "--out", "w.silt", "--rect", "rock:2,6,5,7",
                          "--paint", "sand:5,8,1")
        self.start("w.silt", title="Siltbox - w.silt")
        shape = {(x, y) for x in range(2, 6) for y in range(6, 8)}
        wait_for("the scene's rock", lambda: self.cells(is_rock) == shape)

        self.key("ctrl+c")
        self.drag((2, 6), (5, 8))
        wait_for("a stamp file", lambda: len(self.stamp_files()) == 1)
        # Copying leaves the world as it was, once the frame of the drag's cover is gone.
        wait_for("the copied rock as it was", lambda: self.cells(is_rock) == shape)

        # Turned a quarter clockwise the 4 by 3 stamp is 3 by 4: the rock stands in its two
        # right columns and the sand lies at the bottom left. Centred on (30, 15), its corner is
        # (29, 13).
        self.app.move_pointer(*cell_pixel(30, 15))
        self.key("ctrl+v", "r")
        self.click_cell((30, 15))
        turned = {(x, y) for x in (30, 31) for y in range(13, 17)}
        wait_for("the turned stamp", lambda: self.cells(is_rock) == shape | turned)
        self.assertEqual(self.cells(is_sand), {(5, 8), (29, 16)})

        # Escape drops the paste, and does not quit.
        self.key("Escape")
        self.key("k")
        # The library holds the one stamp: a click on it takes it, unturned.
        wait_for("the library's thumbnail",
                 lambda: any(is_rock(self.shot()(x, y)) for x in range(27, 135, 3)
                             for y in range(55, 109, 3)))
        self.app.move_pointer(*FIRST_TILE)
        self.app.xdotool("click", "1")
        # Mirrored, the sand lies under the left end.
        self.app.move_pointer(*cell_pixel(45, 20))
        self.key("shift+r")
        self.click_cell((45, 20))
        again = {(x, y) for x in range(43, 47) for y in range(19, 21)}
        wait_for("the stamp from the library",
                 lambda: self.cells(is_rock) == shape | turned | again)
        self.assertEqual(self.cells(is_sand), {(5, 8), (29, 16), (43, 21)})
        # The right button drops it: a click then paints sand, as the player's brush does.
        self.click_cell((10, 25), "3")
        self.click_cell((10, 25))
        wait_for("sand painted", lambda: (10, 25) in self.cells(is_sand))
        self.assertEqual(self.cells(is_rock), shape | turned | again)

        # Each placement is one step of undo, as the dab of sand is.
        self.key("ctrl+z", "ctrl+z")
        wait_for("the library's stamp undone", lambda: self.cells(is_rock) == shape | turned)

    def test_cut_erases_the_rectangle_as_one_step_of_undo(self):
        self.command_line("--steps", "0", "--out", "w.silt", "--rect", "rock:2,6,5,7")
        self.start("w.silt", title="Siltbox - w.silt")
        shape = {(x, y) for x in range(2, 6) for y in range(6, 8)}
        wait_for("the scene's rock", lambda: self.cells(is_rock) == shape)
        self.key("ctrl+x")
        self.drag((1, 5), (6, 8))
        wait_for("the rock cut", lambda: not self.cells(is_rock))
        self.key("ctrl+z")
        wait_for("the cut undone", lambda: self.cells(is_rock) == shape)

    def test_the_browser_opens_a_saved_scene(self):
        self.command_line("--steps", "0", "--out", "alpha.silt", "--rect", "rock:0,0,63,31")
        self.command_line("--steps", "0", "--out", "beta.silt", "--rect", "water:10,10,20,12")
        with open(self.path("broken.silt"), "wb") as f:
            f.write(b"not a scene")
        self.start("alpha.silt", title="Siltbox - alpha.silt")
        wait_for("alpha's rock", lambda: len(self.cells(is_rock)) > 1000)

        # Escape closes the browser and does not quit.
        below_tiles = cell_pixel(40, 20)
        self.key("ctrl+o")
        wait_for("the browser over the world", lambda: not is_rock(self.shot()(*below_tiles)))
        self.key("Escape")
        wait_for("the browser closed", lambda: is_rock(self.shot()(*below_tiles)))
        self.app.wait_frames(0.1)
        self.assertIsNone(self.app.proc.poll())

        # Narrowed to the broken file, it shows as one that cannot be opened; Enter on it says
        # why and leaves the world alone.
        self.key("ctrl+o", "b", "r", "o")
        wait_for("'cannot be opened' in red for the broken file", lambda: self.red_text_in_tile())
        self.key("Return")
        wait_for("the reason on standard error",
                 lambda: "cannot open scene" in self.app.error_output())
        self.assertGreater(len(self.cells(is_rock)), 1000)
        self.assertEqual(self.app.title(), "Siltbox - alpha.silt")

        # All three listed; "beta" narrows them to one, drawn from its own cells.
        self.key("ctrl+o", "b", "e", "t", "a")
        wait_for("beta's thumbnail", lambda: any(is_water(self.shot()(x, y))
                                                 for x in range(27, 135, 2)
                                                 for y in range(55, 109, 2)))
        self.key("Return")
        wait_for("the title of beta", lambda: self.app.title() == "Siltbox - beta.silt")
        water = {(x, y) for x in range(10, 21) for y in range(10, 13)}
        wait_for("beta's water", lambda: self.cells(is_water) == water)
        self.assertFalse(self.cells(is_rock))
        # Opening is one step of undo.
        self.key("ctrl+z")
        wait_for("alpha's world back", lambda: len(self.cells(is_rock)) > 1000)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
