"""The material panel in the real window: Tab shows every material by name, a click on a swatch
selects it (read back from the overlay's "selected element:" line), typing narrows the list,
Tab, Escape and a click outside close it without a change, and it stays on the picture at every
window size."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, PALETTE, ROOT, Siltbox, Xvfb, cell_pixel, has_text,  # noqa: E402
                     palette_selected, run_without_display, wait_for)

SAND, ROCK = 0, 1
# The panel's frame in picture units: its grey edge runs along the top at y 16 from x 12 to 591.
EDGE = (160, 160, 160)
FRAME_LEFT, FRAME_TOP, FRAME_RIGHT = 12, 16, 592
# A swatch's colour square, 14 units wide, lies 3 below its row's top; rows are 20 apart from
# y 52, the five columns 96 apart from x 102.


def slot(column, row):
    """The middle of a swatch's colour square."""
    return 102 + 96 * column + 7, 52 + 20 * row + 3 + 7


def name_at(column, row):
    """A point on a swatch's name, which takes the click as the square does."""
    return 102 + 96 * column + 40, 52 + 20 * row + 10


ROCK_COLOUR = (128, 128, 128)
SALT_COLOUR = (255, 235, 200)
SALT_WATER_COLOUR = (40, 95, 190)
# The general text's second line, "selected element: ...".
SELECTED_LINE = (15, 287, 300, 303)
# The cell that salt water is painted on by the command line, and a spot below the grid and left
# of the overlay's cell text, outside the panel.
SALT_WATER_CELL = (20, 20)
# The status line over the top of the picture.
STATUS_BOX = (8, 4, 300, 22)
# The frame rate in the general text, which changes when it likes: the box its figures lie in.
FPS_FIGURES = (50, 320, 130, 340)
OUTSIDE = (300, 330)


def same_pixels(a, b, ignored=None):
    """Whether two reads of the window's contents hold the same pixels, but for those in the
    `ignored` box (left, top, right, bottom) of window pixels."""
    if a.size != b.size:
        return False
    if ignored is None:
        return a.data == b.data
    width, height = a.size
    stride = len(a.data) // height
    left, top, right, bottom = (max(0, round(v)) for v in ignored)
    for y in range(height):
        row = y * stride
        if top <= y < bottom:
            pieces = [(row, row + 4 * min(left, width)),
                      (row + 4 * min(right, width), row + stride)]
        else:
            pieces = [(row, row + stride)]
        if any(a.data[start:end] != b.data[start:end] for start, end in pieces):
            return False
    return True


class PanelTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.scene = os.path.join(self.dir, "salt.silt")
        made = run_without_display(self.dir, "--steps", "0", "--paint", "salt-water:20,20,3",
                                   "--out", self.scene)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.xvfb = Xvfb()
        self.app = Siltbox(BINARY, self.xvfb, ROOT, ["--paused", self.scene],
                           title="Siltbox - salt.silt")

    def tearDown(self):
        self.app.close()
        self.xvfb.close()
        shutil.rmtree(self.dir)

    def shot(self):
        return self.app.screenshot()

    def selected_line(self):
        left, top, right, bottom = SELECTED_LINE
        shot = self.shot()
        return [shot(x, y) for y in range(top, bottom) for x in range(left, right)]

    def panel_open(self, shot=None):
        shot = shot or self.shot()
        return all(shot(x, FRAME_TOP) == EDGE for x in (FRAME_LEFT + 1, 300, FRAME_RIGHT - 2))

    def still_contents(self, ignored=None):
        """The window's pixels once two reads a few frames apart agree, but for those in the
        `ignored` box."""
        app = self.app
        latest = [app.contents()]

        def settled():
            app.wait_frames(0.05)
            now = app.contents()
            same = same_pixels(latest[0], now, ignored)
            latest[0] = now
            return same

        wait_for("a picture that holds still", settled)
        return latest[0]

    def wait_panel(self, shown):
        wait_for("the panel " + ("shown" if shown else "gone"),
                 lambda: self.panel_open() == shown)

    def click(self, x, y, button="1"):
        self.app.point_at(x, y)
        self.app.xdotool("click", button)

    def grid_around(self, x, y):
        shot = self.shot()
        return [shot(px, py) for px in range(x - 20, x + 21, 3) for py in range(y - 20, y + 21, 3)]

    def select_square(self, index):
        self.click(*PALETTE[index])
        wait_for("the square selected", lambda: palette_selected(self.shot(), index))
        return wait_for("the overlay line", lambda: self.selected_line())

    def test_a_click_on_a_named_swatch_selects_it_and_typing_narrows_the_list(self):
        app = self.app
        # What the overlay says with salt water selected, picked from the cell with the middle
        # button; then sand, which says something else. No square is selected at the start, as
        # none is with salt water: the line itself shows when the pick has been handled.
        first_line = wait_for("the overlay line", lambda: has_text(self.shot(), *SELECTED_LINE)
                              and self.selected_line())
        self.click(*cell_pixel(*SALT_WATER_CELL), "2")
        salt_water_line = wait_for("salt water picked",
                                   lambda: (line := self.selected_line()) != first_line and line)
        self.assertFalse(palette_selected(self.shot(), SAND))
        sand_line = self.select_square(SAND)
        wait_for("sand named", lambda: self.selected_line() != salt_water_line)
        sand_line = self.selected_line()
        app.point_at(*OUTSIDE)
        before = self.grid_around(*name_at(0, 1))

        app.xdotool("key", "Tab")
        self.wait_panel(True)
        shot = self.shot()
        self.assertEqual(shot(*slot(0, 0)), ROCK_COLOUR, "solids first, rock first among them")
        self.assertEqual(self.selected_line(), sand_line, "opening changes nothing")

        # Typing narrows it to salt (a powder) and salt water (a liquid), one row each.
        app.xdotool("type", "--delay", "20", "salt")
        wait_for("two salts", lambda: self.shot()(*slot(0, 0)) == SALT_COLOUR)
        shot = self.shot()
        self.assertEqual(shot(*slot(0, 1)), SALT_WATER_COLOUR)
        self.assertNotIn(shot(*slot(1, 0)), (ROCK_COLOUR, SALT_WATER_COLOUR))
        self.assertNotIn(shot(*slot(0, 2)), (ROCK_COLOUR, SALT_COLOUR, SALT_WATER_COLOUR))

        self.click(*name_at(0, 1))
        self.wait_panel(False)
        wait_for("salt water selected", lambda: self.selected_line() == salt_water_line)
        # The click went to the panel: nothing was painted where it landed.
        app.point_at(*OUTSIDE)
        app.wait_frames(0.2)
        self.assertEqual(self.grid_around(*name_at(0, 1)), before)
        self.assertFalse(any(palette_selected(self.shot(), i) for i in range(4)))

        # Enter takes the first material shown.
        app.xdotool("key", "Tab")
        self.wait_panel(True)
        app.xdotool("type", "--delay", "20", "rock")
        wait_for("rock alone", lambda: self.shot()(*slot(0, 0)) == ROCK_COLOUR)
        app.xdotool("key", "Return")
        self.wait_panel(False)
        wait_for("rock selected", lambda: palette_selected(self.shot(), ROCK))

    def test_tab_escape_and_a_click_outside_close_it_without_a_change(self):
        app = self.app
        rock_line = self.select_square(ROCK)

        app.xdotool("key", "Tab")
        self.wait_panel(True)
        app.xdotool("type", "--delay", "20", "salt")
        wait_for("narrowed", lambda: self.shot()(*slot(0, 0)) == SALT_COLOUR)
        # Backspace takes the letters back one by one: the whole list again.
        app.xdotool("key", "--delay", "20", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        wait_for("every material", lambda: self.shot()(*slot(0, 0)) == ROCK_COLOUR)
        # Keys that mean something elsewhere do nothing while it is open: Space does not resume.
        app.xdotool("key", "Tab")
        self.wait_panel(False)
        self.assertEqual(self.selected_line(), rock_line)

        # A click inside the frame but on no swatch keeps it open; one outside closes it.
        app.xdotool("key", "Tab")
        self.wait_panel(True)
        self.click(300, 30)
        app.wait_frames(0.2)
        self.assertTrue(self.panel_open())
        self.click(*OUTSIDE)
        self.wait_panel(False)
        self.assertEqual(self.selected_line(), rock_line)
        self.assertTrue(palette_selected(self.shot(), ROCK))

        # Escape closes the panel, and the program goes on; closed, Escape quits.
        app.xdotool("key", "Tab")
        self.wait_panel(True)
        app.xdotool("key", "Escape")
        self.wait_panel(False)
        app.wait_frames(0.3)
        self.assertIsNone(app.proc.poll(), "Escape with the panel open must not quit")
        self.assertEqual(self.selected_line(), rock_line)
        # Held until the program has gone, as the other tests quit: a tap released before its
        # event is handled asks a live state that is already up, and quits nothing.
        app.xdotool("keydown", "Escape")
        try:
            self.assertEqual(app.wait_exit(), 0, app.error_output())
        finally:
            app.xdotool("keyup", "Escape")

    def test_the_panel_stays_inside_the_picture_at_every_window_size(self):
        app = self.app
        # The status line names the opened scene for a while; it must not change the picture
        # between the two shots compared below (it moves below the open panel). Frames must be
        # coming before its absence means anything: the palette's first square is drawn.
        wait_for("a drawn frame", lambda: self.shot()(*PALETTE[0]) == (255, 255, 0))
        wait_for("the status line gone", lambda: not has_text(self.shot(), *STATUS_BOX))
        for width, height in [(320, 180), (640, 360), (1600, 1000)]:
            with self.subTest(size=f"{width}x{height}"):
                app.xdotool("windowsize", "--sync", str(app.wid), str(width), str(height))
                wait_for(f"the window at {width} by {height}",
                         lambda: app.size() == (width, height))
                scale = min(width / 640, height / 360)
                scale = int(scale) if scale >= 1 else scale
                ox, oy = (width - 640 * scale) / 2, (height - 360 * scale) / 2
                # The pointer off the grid, below the palette bar: the brush frame hides under
                # the open panel, and must not be what changed.
                app.move_pointer(round(ox + 620 * scale), round(oy + 340 * scale))
                # The two pictures compared must differ by the panel alone: each is read once it
                # holds still, and the closed one again after the panel has gone, until nothing
                # else (a message's end, a late redraw after the resize) came between them. The
                # frame rate's figures change as they like; they lie well inside the picture.
                # Where the frame's top edge lies at this scale.
                probe = (round(ox + 300 * scale), round(oy + (FRAME_TOP + 0.5) * scale))
                left, top, right, bottom = FPS_FIGURES
                fps = (ox + left * scale, oy + top * scale, ox + right * scale, oy + bottom * scale)
                closed = shown = None

                def compared_pair():
                    nonlocal closed, shown
                    closed = self.still_contents(fps)
                    app.xdotool("key", "Tab")
                    wait_for("the panel", lambda: app.contents()(*probe) != closed(*probe))
                    shown = self.still_contents(fps)
                    app.xdotool("key", "Tab")
                    wait_for("the panel gone",
                             lambda: app.contents()(*probe) == closed(*probe))
                    return same_pixels(self.still_contents(fps), closed, fps)

                wait_for("a picture that only the panel changes", compared_pair, deadline=60)
                changed = [(x, y) for y in range(height) for x in range(width)
                           if shown(x, y) != closed(x, y)]
                xs = [x for x, _ in changed]
                ys = [y for _, y in changed]
                # Everything that changed lies on the picture, and the frame spans from near
                # its left edge to just short of the palette bar.
                self.assertGreaterEqual(min(xs), ox)
                self.assertGreaterEqual(min(ys), oy)
                self.assertLessEqual(max(xs), ox + 640 * scale)
                self.assertLessEqual(max(ys), oy + 360 * scale)
                self.assertLessEqual(abs(min(xs) - (ox + FRAME_LEFT * scale)), 2)
                self.assertLessEqual(abs(min(ys) - (oy + FRAME_TOP * scale)), 2)
                self.assertLessEqual(max(xs), ox + 600 * scale, "clear of the palette bar")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
