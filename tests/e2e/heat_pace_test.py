"""The heat tool, held over a rock wall in the player's program for about a second, warms it by
the pace's steps in that second (ten degrees a step, 60 steps a second), whatever the frame rate:
the same at a frame limit of 15 as at 60."""

import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, FolderTestCase, Siltbox, cell_pixel  # noqa: E402
from scene_files import cell_planes  # noqa: E402

COLUMNS, ROWS = 64, 32
# Degrees a second of holding: ten degrees a step at the player's pace of 60 steps a second.
DEGREES_A_SECOND = 600.0
CELL = (32, 16)


class HeatPaceTest(FolderTestCase):
    def temperature(self, name, cell):
        count, cells = cell_planes(self.read(name))
        return struct.unpack_from("<f", cells, count + 4 * (cell[1] * COLUMNS + cell[0]))[0]

    def degrees_a_second(self, limit_key):
        """Holds the heat tool over the wall for about a second at the frame limit `limit_key`
        chooses; the degrees the cell under the pointer gained for each second held."""
        self.command_line("--steps", "0", "--rect", f"rock:0,0,{COLUMNS - 1},{ROWS - 1}",
                          "--out", "wall.silt")
        app = self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--play", "--paused", "wall.silt"],
                                 pattern="^Siltbox")
        app.xdotool("key", "Tab")
        app.xdotool("type", "heat")
        app.xdotool("key", "Return")
        app.point_at(*cell_pixel(*CELL))
        # The frame limit last, once the pointer is in place (a wait on frames would wait long at
        # 15 a second): what it changes is the hold.
        app.xdotool("key", limit_key)
        start = time.monotonic()
        app.xdotool("mousedown", "1")
        # A hand holding the button for a second: the time held is what the test is about.
        time.sleep(1.0)
        app.xdotool("mouseup", "1")
        held = time.monotonic() - start
        self.save("wall.silt")
        gained = self.temperature("wall.silt", CELL) - 20.0
        app.close()
        self.app = None
        return gained / held

    def test_a_second_of_heat_is_the_same_at_15_frames_and_at_60(self):
        # 1 and 4: frame limits of 15 and 60 a second.
        at_15 = self.degrees_a_second("1")
        at_60 = self.degrees_a_second("4")
        # The press and the release each reach the program within a frame or two of the test's
        # clock: a fifteenth of a second of the second either way.
        for rate in (at_15, at_60):
            self.assertGreater(rate, DEGREES_A_SECOND * 0.75)
            self.assertLess(rate, DEGREES_A_SECOND * 1.25)
        self.assertLess(abs(at_15 - at_60), DEGREES_A_SECOND * 0.3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
