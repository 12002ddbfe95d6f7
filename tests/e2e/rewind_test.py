"""Rewinding in the window, through real input: a seeded scene run on with F, played backwards with
Backspace held to its start, replayed with F, stepped back with D and saved with Ctrl+S gives the
file that the command line's --steps gives for the same number of steps; a click on the timeline
strip goes back to the newest step, whose file the recorded steps still give."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, FolderTestCase, Siltbox, wait_for, wait_steady  # noqa: E402

# The timeline strip, in window pixels (the window opens at the picture's size): a row through
# its middle and its filled part's colour.
STRIP_ROW = 255
STRIP_LEFT, STRIP_RIGHT = 8, 568
FILLED = (90, 140, 220)
# The frame's top edge, one pixel above the strip.
STRIP_EDGE = 249
FRAME = (200, 200, 200)


class RewindTest(FolderTestCase):
    def strip(self):
        """How much of the strip's row is filled, or None while no strip shows: the strip is
        there when its frame's top edge runs across the picture, which no world draws."""
        shot = self.app.screenshot()
        edge = sum(1 for x in range(STRIP_LEFT, STRIP_RIGHT) if shot(x, STRIP_EDGE) == FRAME)
        if edge < (STRIP_RIGHT - STRIP_LEFT) * 9 // 10:
            return None
        row = [shot(x, STRIP_ROW) for x in range(STRIP_LEFT + 3, STRIP_RIGHT - 3)]
        return sum(1 for color in row if color == FILLED)

    def test_a_rewound_and_replayed_scene_saves_what_the_command_line_saves(self):
        self.command_line("--seed", "11", "--rules", "natural", "--paint", "sand:32,4,9",
                          "--paint", "water:10,2,7", "--paint", "wood:50,26,10",
                          "--paint", "fire:50,20,3", "--paint", "lava:20,26,5",
                          "--steps", "5", "--out", "scene.silt")
        shutil.copy(self.path("scene.silt"), self.path("start.silt"))
        self.app = app = Siltbox(BINARY, self.xvfb, self.dir, ["--paused", "scene.silt"],
                                 "Siltbox - scene.silt")
        app.move_pointer(620, 340)  # off the grid: nothing is painted
        app.xdotool("key", "--delay", "10", *["f"] * 40)
        app.wait_frames()
        self.assertIsNone(self.strip(), "no strip at the newest step")

        # Held, Backspace plays backwards to the oldest kept step, the loaded scene's.
        app.xdotool("keydown", "BackSpace")
        try:
            wait_for("the strip at its start", lambda: self.strip() == 0)
        finally:
            app.xdotool("keyup", "BackSpace")
        app.wait_frames()
        self.assertEqual(self.strip(), 0, "still at the start, paused")

        # F replays 20 steps, D takes 8 back: 12 steps after the scene's.
        app.xdotool("key", "--delay", "10", *["f"] * 20)
        app.xdotool("key", "--delay", "10", *["d"] * 8)
        wait_for("a strip partly filled", lambda: (self.strip() or 0) > 0)
        # Ctrl+S comes after every one of those keys, in the same queue: the file says where
        # they took the world.
        self.assertEqual(self.save("scene.silt"), 5 + 12)
        self.command_line("start.silt", "--steps", "12", "--out", "expected.silt")
        self.assertEqual(self.read("scene.silt"), self.read("expected.silt"))
        # Saving kept the recorded future: still in the past, and a click at the strip's right
        # end goes to the newest step, where the strip goes away. The click takes the world
        # there over a frame or more; a save in the meantime would hold a step on the way, so
        # the test waits for the strip to stay away, frame after frame, and then for a save of
        # the newest step, which the file itself proves.
        self.assertGreater(self.strip() or 0, 0)
        app.move_pointer(STRIP_RIGHT, STRIP_ROW)
        app.xdotool("click", "1")
        wait_steady("the strip gone at the newest step", lambda: self.strip() is None, app)
        app.move_pointer(620, 340)
        wait_for("a save of the newest step", lambda: self.save("scene.silt") == 5 + 40)
        self.command_line("start.silt", "--steps", "40", "--out", "newest.silt")
        self.assertEqual(self.read("scene.silt"), self.read("newest.silt"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
