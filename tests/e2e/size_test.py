"""Worlds of other sizes through the real window: `--size COLSxROWS` fills the same area of the
picture with more, smaller cells, and the brush paints exactly the cells under the pointer, at
pitches 1, 2, 3 and 9."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, ROOT, Geometry, Siltbox, Xvfb, cells_where, is_sand,  # noqa: E402
                     wait_for)

# Each world and the pitch it must get: the largest, the two next smaller pitches, the default.
WORLDS = [((576, 288), 1), ((288, 144), 2), ((192, 96), 3), ((64, 32), 9)]

# Below the grid and left of the palette: no cell, no outline, no cell text.
AWAY = (560, 340)


class SizeTest(unittest.TestCase):
    def test_painting_lands_on_the_cells_under_the_pointer_at_every_pitch(self):
        for (columns, rows), pitch in WORLDS:
            with self.subTest(world=f"{columns}x{rows}"):
                geometry = Geometry(columns, rows)
                self.assertEqual(geometry.pitch, pitch)
                self.assertEqual(geometry.extent, (576, 288), "every one fills the world area")
                xvfb = Xvfb()
                try:
                    app = Siltbox(BINARY, xvfb, ROOT, ["--size", f"{columns}x{rows}", "--paused"])
                    try:
                        self.paint(app, geometry)
                    finally:
                        app.close()
                finally:
                    xvfb.close()

    def paint(self, app, geometry):
        def sand():
            return cells_where(app.screenshot(), is_sand, geometry=geometry)

        app.pick(0)

        p = geometry.pitch
        # A 5-wide brush in the open; then a 1-wide one on the last unit of a cell's pitch (its
        # gap, where there is one), and on the grid's last unit in both directions.
        strokes = [(5, (300, 100)),
                   (1, (p * (geometry.columns // 4) + p - 1, 200)),
                   (1, (575, 287))]
        painted = set()
        brush = 5
        for size, (x, y) in strokes:
            while brush > size:
                app.xdotool("click", "5")
                brush -= 1
            expected = geometry.brush_block(size, x, y)
            self.assertIn(geometry.cell_at(x, y), expected)
            painted |= expected
            # With the button up, a frame sees the pointer off the grid and then here: the
            # release that ended the last stroke and this press come in passes of their own.
            app.point_at(x, y)
            app.xdotool("mousedown", "1")
            try:
                wait_for(f"the brush of size {size} at {x}, {y}", lambda: sand() == painted)
            finally:
                app.xdotool("mouseup", "1")

        # Paused, with the pointer away: exactly the painted cells, each a whole square of sand
        # with its gap (if any) left black.
        app.point_at(*AWAY)
        shot = app.screenshot()
        self.assertEqual(cells_where(shot, is_sand, geometry=geometry), painted)
        for cx, cy in painted:
            for dx in range(p):
                for dy in range(p):
                    colour = shot(cx * p + dx, cy * p + dy)
                    in_square = dx < geometry.cell_px and dy < geometry.cell_px
                    self.assertEqual(is_sand(colour), in_square, (cx, cy, dx, dy, colour))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
