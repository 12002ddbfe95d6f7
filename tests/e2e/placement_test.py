"""The window opens wholly on the screen, centred on it, without a window manager to place it: the
harness's other tests move it to the corner themselves, so this one starts the program on its own
and reads where the window opened."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, ROOT, Xvfb, wait_for  # noqa: E402

WINDOW = (640, 360)


def geometry(xvfb, wid):
    """The window's (x, y, width, height) on the screen as xwininfo reads it, or None while it is
    not yet shown."""
    out = subprocess.run(["xwininfo", "-id", wid], env=xvfb.env, capture_output=True,
                         text=True).stdout
    if "IsViewable" not in out:
        return None

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", out).group(1))

    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def centred(screen):
    """Where a window of WINDOW's size lies centred on `screen`, or at its corner on a smaller
    one."""
    return tuple(max(0, (screen[i] - WINDOW[i]) // 2) for i in range(2)) + WINDOW


class PlacementTest(unittest.TestCase):
    def opened_geometry(self, screen, args, expected):
        """Where the window lies once it is shown: `expected` as soon as it lies there, or where
        it is when the wait for that ends."""
        xvfb = Xvfb(screen)
        self.addCleanup(xvfb.close)
        proc = subprocess.Popen([BINARY, *args], cwd=ROOT, env=xvfb.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            proc.kill()
            proc.wait()
        self.addCleanup(stop)

        def window():
            self.assertIsNone(proc.poll(), "the program ended early")
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Siltbox$"],
                                  env=xvfb.env, capture_output=True, text=True).stdout.split()
        wid = wait_for("the Siltbox window", window)[0]
        wait_for("the window to be shown", lambda: geometry(xvfb, wid))
        try:
            return wait_for(f"the window at {expected}",
                            lambda: geometry(xvfb, wid) == expected and expected, deadline=10)
        except AssertionError:
            return geometry(xvfb, wid)

    def test_opens_wholly_on_the_screen_and_centred(self):
        for screen, args in [((800, 400), ()), ((800, 400), ("--play",)),
                             ((1920, 1080), ()), ((1000, 700), ("--play",))]:
            with self.subTest(screen=screen, args=args):
                x, y, width, height = self.opened_geometry(screen, args, centred(screen))
                self.assertTrue(x >= 0 and y >= 0 and x + width <= screen[0] and
                                y + height <= screen[1], (x, y, width, height))
                self.assertEqual((x, y, width, height), centred(screen))

    def test_a_screen_smaller_than_the_window_shows_its_top_left_corner(self):
        self.assertEqual(self.opened_geometry((600, 300), (), centred((600, 300))),
                         (0, 0) + WINDOW)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
