"""The pace in the real window: at --rate 60 the step count advances 60 a second whatever the
world's size, and - and = make it 30 and 120. The step count is read from outside by saving the
scene with Ctrl+S and asking --info; the time between two saves is the time between the files'
writes."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, FolderTestCase, Siltbox, has_text, run_without_display,  # noqa: E402
                     wait_for)

# Seconds between the two saves of a measurement, and how far the rate may stray.
SPAN = 4.0
TOLERANCE = 0.10


def sand_over_water(columns, rows, top=0):
    """--paint arguments that fill the top half of a world with sand and the rest with water,
    from row `top` down."""
    paints = []
    for y in range(top + 25, rows + 25, 50):
        for x in range(25, columns + 25, 50):
            material = "sand" if y < (top + rows) // 2 else "water"
            paints.append(f"--paint={material}:{min(x, columns - 1)},{min(y, rows - 1)},50")
    return paints


# The status line's box at the top of the picture.
STATUS = (4, 2, 320, 22)


def status_pixels(shot):
    left, top, right, bottom = STATUS
    return tuple(shot(x, y) for y in range(top, bottom) for x in range(left, right))


class PaceTest(FolderTestCase):
    def make_scene(self, size, paints):
        self.command_line("--steps", "0", "--seed", "5", "--size", size, *paints,
                          "--out", "world.silt")
        return self.path("world.silt")

    def written(self, scene):
        return os.stat(scene).st_mtime_ns

    def save(self, scene):
        """Saves with Ctrl+S: the time the file was written and the step count it holds."""
        before = self.written(scene)
        self.app.xdotool("key", "ctrl+s")
        when = wait_for("the save", lambda: self.written(scene) != before and self.written(scene))
        info = run_without_display(self.dir, "--info", scene)
        self.assertEqual(info.returncode, 0, info.stderr)
        return when / 1e9, int(re.search(r"^steps: (\d+)$", info.stdout, re.M).group(1))

    def steps_a_second(self, scene):
        """The step count's advance a second over SPAN seconds of the window running."""
        first_time, first_steps = self.save(scene)
        # A rate needs a span of time to be measured over: this waits out the span, not an event.
        start = time.monotonic()
        wait_for(f"{SPAN} s of running", lambda: time.monotonic() - start >= SPAN, SPAN + 5)
        last_time, last_steps = self.save(scene)
        self.assertGreater(last_time, first_time)
        return (last_steps - first_steps) / (last_time - first_time)

    def check_rates(self, scene):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--rate", "60", scene],
                           "Siltbox - world.silt")
        # Each key goes ahead of the save that starts the next measurement, in the same queue.
        for key, rate in ((None, 60), ("minus", 30), ("equal", 60), ("equal", 120)):
            if key:
                self.app.xdotool("key", key)
            measured = self.steps_a_second(scene)
            print(f"{self.id().rsplit('.', 1)[1]}: {measured:.1f} steps a second at {rate}",
                  file=sys.stderr)
            with self.subTest(rate=rate):
                self.assertLessEqual(abs(measured - rate), TOLERANCE * rate,
                                     f"{measured:.1f} steps a second at {rate}")
        self.assertEqual(self.app.proc.poll(), None)

    def test_a_default_world(self):
        self.check_rates(self.make_scene("64x32", ["--paint=sand:32,8,20",
                                                   "--paint=water:32,24,20"]))

    def test_the_largest_world_of_sand_over_water(self):
        self.check_rates(self.make_scene("576x288", sand_over_water(576, 288)))

    def test_falling_behind_is_said_on_the_status_line(self):
        # 960 steps a second of the largest world is more than a machine of today can take. The
        # rows under the status line are empty, so that only a message puts text there: first
        # "opened world.silt", then, once a period has gone by, what the world keeps up with.
        scene = self.make_scene("576x288", sand_over_water(576, 288, top=48))
        self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--rate", "960", scene],
                           "Siltbox - world.silt")

        def shown():
            return has_text(self.app.screenshot(), *STATUS)

        opened = status_pixels(wait_for("the opened message", lambda: shown() and
                                        self.app.screenshot()))
        wait_for("another message", lambda: shown() and
                 status_pixels(self.app.screenshot()) != opened, 15)

    def test_the_plain_run_keeps_one_step_a_frame(self):
        # With a frame limit of 30 (the digit 2), one step a frame is 30 steps a second; at a
        # rate, the frame limit changes nothing.
        scene = self.make_scene("64x32", [])
        self.app = Siltbox(BINARY, self.xvfb, self.dir, [scene], "Siltbox - world.silt")
        self.app.xdotool("type", "2")
        measured = self.steps_a_second(scene)
        print(f"plain run, frame limit 30: {measured:.1f} steps a second", file=sys.stderr)
        self.assertLessEqual(abs(measured - 30), TOLERANCE * 30, f"{measured:.1f} steps a second")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
