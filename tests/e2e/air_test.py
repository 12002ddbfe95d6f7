"""The air in the real window: the player's program's pressure view (P) and wind tool, and the
plain run, which leaves P unbound."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import ProgramTestCase, cell_pixel, wait_for  # noqa: E402

# The pressure view's grey for air at rest.
AT_REST = (110, 110, 110)


def off_grey(colour):
    return max(abs(c - g) for c, g in zip(colour, AT_REST)) > 12


def grid_colours(shot):
    return [shot(*cell_pixel(x, y)) for x in range(2, 62, 4) for y in range(2, 30, 4)]


class PlayerAirTest(ProgramTestCase):
    args = ("--play",)

    def test_p_shows_the_pressure_and_a_wind_drag_stirs_it(self):
        app = self.app
        app.point_at(*cell_pixel(5, 5))
        app.xdotool("key", "p")
        wait_for("the air at rest, grey",
                 lambda: all(c == AT_REST for c in grid_colours(app.screenshot())))
        app.xdotool("key", "Tab")
        app.xdotool("type", "--delay", "20", "wind")
        app.xdotool("key", "Return")
        app.point_at(*cell_pixel(10, 16))
        app.xdotool("mousedown", "1")
        try:
            def stirred():
                # A hand dragging back and forth across the world.
                for x in (20, 40, 54, 40, 20, 10):
                    app.move_pointer(*cell_pixel(x, 16))
                    app.wait_frames(0.02)
                return any(off_grey(c) for c in grid_colours(app.screenshot()))
            wait_for("the air stirred by the wind", stirred)
        finally:
            app.xdotool("mouseup", "1")
        # P again: the world's own colours, no grey of air at rest.
        app.xdotool("key", "p")
        wait_for("the standard view",
                 lambda: not any(c == AT_REST for c in grid_colours(app.screenshot())))


class PlainAirTest(ProgramTestCase):
    def test_p_leaves_the_plain_run_as_it_is(self):
        app = self.app
        app.point_at(*cell_pixel(5, 5))
        before = grid_colours(app.screenshot())
        app.xdotool("key", "p")
        app.wait_frames(0.2)
        self.assertEqual(grid_colours(app.screenshot()), before)
        self.assertFalse(any(c == AT_REST for c in before))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
