"""The whole program as a user meets it: palette, painting, pausing, stepping, erasing, brush
size, falling sand and quitting, all through real input events on the real window."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (ProgramTestCase, Siltbox, block, cell_pixel, cells_where, has_text, is_red,  # noqa: E402
                     is_sand, is_white, wait_for)


class ProgramTest(ProgramTestCase):
    def shot(self):
        return self.app.screenshot()

    def sand_cells(self, scale=1, origin=(0, 0)):
        return cells_where(self.shot(), is_sand, scale, origin)

    def wait_sand(self, what, predicate, scale=1, origin=(0, 0)):
        def probe():
            cells = self.sand_cells(scale, origin)
            return (cells,) if predicate(cells) else None  # an empty set can be the answer
        return wait_for(what, probe)[0]

    def wait_paused(self, paused, scale=1):
        # "paused" is the first line of the general text, drawn at (15, 268) over black cells.
        box = (15 * scale, 270 * scale, 70 * scale, 284 * scale)
        wait_for("paused" if paused else "running",
                 lambda: has_text(self.shot(), *box) == paused)

    def test_a_session_of_painting(self):
        app = self.app
        self.assertEqual(app.title(), "Siltbox")
        self.assertEqual(app.size(), (640, 360))

        # The first palette square selects sand and gets a white band around it.
        app.click_at(615, 120)
        wait_for("the white band around sand", lambda: is_white(self.shot()(598, 120)))
        shot = self.shot()
        self.assertEqual(shot(615, 120), (255, 255, 0))
        self.assertTrue(is_white(shot(633, 137)))
        self.assertFalse(is_white(shot(598, 160)))  # the rock square has no band

        app.xdotool("key", "space")
        self.wait_paused(True)

        # Holding the left button fills the 5 by 5 block around cell (11, 11), framed in red.
        expected = block(range(9, 14), range(9, 14))
        app.point_at(100, 100)
        app.xdotool("mousedown", "1")
        self.wait_sand("the painted block", lambda cells: cells == expected)
        app.xdotool("mouseup", "1")
        shot = self.shot()
        shades = {shot(*cell_pixel(x, y)) for x, y in expected}
        self.assertGreater(len(shades), 1, "every grain gets its own shade")
        for x, y in [(79, 100), (80, 100), (125, 100), (126, 100), (100, 79), (100, 126)]:
            self.assertTrue(is_red(shot(x, y)), (x, y))
        self.assertFalse(is_red(shot(78, 100)))
        self.assertFalse(is_red(shot(127, 100)))
        app.wait_frames(0.3)  # paused: nothing may move meanwhile
        self.assertEqual(self.sand_cells(), expected)

        # F advances exactly one step: grains move at most one row down.
        app.xdotool("key", "f")
        after = self.wait_sand("one step", lambda cells: cells != expected)
        self.assertEqual(len(after), 25)
        self.assertEqual(max(y for _, y in after), 14)
        self.assertTrue(all(9 <= y for _, y in after))
        app.wait_frames(0.3)
        self.assertEqual(self.sand_cells(), after, "no further step while paused")

        # Two wheel steps up make the brush 7 wide: the frame moves out by one cell each side.
        app.xdotool("click", "4", "click", "4")
        wait_for("the larger outline", lambda: is_red(self.shot()(70, 100)))
        shot = self.shot()
        self.assertTrue(is_red(shot(135, 100)))
        self.assertFalse(is_red(shot(79, 100)))

        # The right button erases the block.
        app.xdotool("mousedown", "3")
        self.wait_sand("the erased block", lambda cells: not cells)
        app.xdotool("mouseup", "3")

        # Running again, painted sand falls to the bottom row.
        app.xdotool("key", "space")
        self.wait_paused(False)
        app.xdotool("mousedown", "1")
        self.wait_sand("fresh sand", bool)
        app.xdotool("mouseup", "1")
        self.wait_sand("sand on the bottom row", lambda cells: any(y == 31 for _, y in cells))

        # Escape ends the program with status 0.
        app.xdotool("keydown", "Escape")
        try:
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.xdotool("keyup", "Escape")

    def test_resized_window_keeps_picture_palette_and_pointer_aligned(self):
        app = self.app
        app.xdotool("windowsize", "--sync", str(app.wid), "1280", "720")
        wait_for("the window at 1280 by 720", lambda: app.size() == (1280, 720))
        # The picture is shown twice as large: the sand square covers window 1200..1263, 208..271.
        wait_for("the palette at twice the size",
                 lambda: self.shot()(1205, 213) == (255, 255, 0)
                 and self.shot()(1262, 270) == (255, 255, 0))

        app.point_at(1230, 240, scale=2)
        app.xdotool("click", "1")
        wait_for("the white band around sand", lambda: is_white(self.shot()(1196, 240)))

        app.xdotool("key", "space")
        self.wait_paused(True, scale=2)

        # Cell (11, 11) is drawn at window pixels 198..213; paint at its centre.
        app.point_at(*cell_pixel(11, 11, scale=2), scale=2)
        app.xdotool("mousedown", "1")
        expected = block(range(9, 14), range(9, 14))
        self.wait_sand("the painted block", lambda cells: cells == expected, scale=2)
        app.xdotool("mouseup", "1")

        shot = self.shot()
        self.assertEqual(shot(1230, 240), (255, 255, 0))
        self.assertTrue(is_white(shot(1196, 240)))
        self.assertTrue(is_red(shot(2 * 79, 200)))  # the outline is scaled with the picture

        app.send_close_request()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
