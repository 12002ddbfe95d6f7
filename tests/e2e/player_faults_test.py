"""Faults a player met, in the real window of the player's program: a Ctrl+drag rectangle begins
where the button went down even when the pointer has moved on before the next frame (at a frame
limit of 15 a second, where a frame is long), and a stroke painted while Backspace plays the world
backwards stops the playback and stays."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, ProgramTestCase, block, cell_pixel, cells_where,  # noqa: E402
                     is_sand, wait_for)


# From the press to the release; the last two each made whole between two frames.
RECTANGLES = [((4, 4), (14, 12), False), ((20, 6), (34, 14), False), ((40, 18), (56, 28), True),
              ((3, 20), (12, 28), True)]


def is_preview(colour):
    """The rectangle's preview: the brush's frame or its pale cover, over empty cells."""
    return colour != (0, 0, 0)


class PlayerFaultsTest(ProgramTestCase):
    args = ("--play", "--paused")

    def sand(self):
        return cells_where(self.app.screenshot(), is_sand)

    def test_a_rectangle_begins_where_the_button_went_down(self):
        app = self.app
        # 1: frames of a fifteenth of a second, long enough for the pointer to move in one.
        app.xdotool("key", "1")
        app.wait_frames(0.05)
        for start, end, whole in RECTANGLES:
            with self.subTest(start=start, whole=whole):
                app.point_at(*cell_pixel(*start))
                app.xdotool("keydown", "ctrl")
                # The press and a move straight after it, as a quick hand makes them: both come
                # within one frame. Held there until the preview shows, or let go at once, the
                # whole drag then between two frames.
                app.xdotool("mousedown", "1", "mousemove", *map(str, cell_pixel(*end)))
                if not whole:
                    wait_for("the preview", lambda: is_preview(app.screenshot()(*cell_pixel(*end))))
                app.xdotool("mouseup", "1")
                rectangle = block(range(start[0], end[0] + 1), range(start[1], end[1] + 1))
                wait_for("the rectangle from the press to the release",
                         lambda: rectangle <= self.sand())
                app.xdotool("keyup", "ctrl")
        self.assertEqual(len(self.sand()), sum((e[0] - s[0] + 1) * (e[1] - s[1] + 1)
                                               for s, e, _ in RECTANGLES))

    def test_painting_while_playing_backwards_stops_there_and_the_stroke_stays(self):
        app = self.app
        # Sand falling for a while: a past to play back through.
        app.point_at(*cell_pixel(8, 4))
        app.xdotool("mousedown", "1")
        wait_for("sand", lambda: (8, 4) in self.sand())
        app.xdotool("mouseup", "1")
        app.xdotool("key", "space")
        wait_for("the sand fallen", lambda: (8, 4) not in self.sand())
        app.wait_frames(0.3)
        app.move_pointer(*cell_pixel(50, 6))
        app.xdotool("keydown", "BackSpace")
        try:
            wait_for("playing backwards", lambda: (8, 4) in self.sand(), deadline=30)
            # A stroke where no step of the past had sand, Backspace still held.
            app.xdotool("mousedown", "1")
            wait_for("the stroke", lambda: (50, 6) in self.sand())
            app.xdotool("mouseup", "1")
            stroke = block(range(49, 52), range(5, 8))
            shown = self.sand()
            app.wait_frames(0.3)
            self.assertTrue(stroke <= self.sand(), "the stroke stays while Backspace is held")
            self.assertEqual(self.sand(), shown, "the playback stopped at the step shown")
        finally:
            app.xdotool("keyup", "BackSpace")
        app.wait_frames(0.2)
        self.assertTrue(stroke <= self.sand(), "and after it is let go")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
