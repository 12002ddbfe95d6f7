"""The real program under input that no careful user gives it: a burst of thousands of events,
buttons held with the pointer far outside the window, and a window squeezed to one pixel and
stretched past the screen. Each run must go on drawing correctly and end with status 0."""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (DEFAULT, ProgramTestCase, PALETTE, SCREEN, block, cell_pixel, cells_where,  # noqa: E402
                     clear_of_text, has_text, is_red, is_rock, palette_selected, wait_for)


ROCK = 1
# A 5 by 5 brush at picture (100, 100) covers the cells around (11, 11).
BLOCK = block(range(9, 14), range(9, 14))
# "paused", the first line of the general text, in the 640 by 360 window.
PAUSED_BOX = (15, 270, 70, 284)
MODE_LINE_BOX = (15, 304, 215, 320)
# The status line over the top of the picture, and a pixel on the key guide's grey frame.
STATUS_BOX = (8, 4, 300, 22)
GUIDE_FRAME = (16, 100)
GUIDE_GREY = (160, 160, 160)
# The material panel's grey frame along its top, and a point on its line of typed text.
PANEL_TOP = 16
PANEL_EDGE = (160, 160, 160)
PANEL_TEXT = (300, 32)

# Pointer positions relative to the window, from just past each edge to the far ends of X's
# 16-bit coordinates. X keeps the pointer on the screen, so these are reached by moving the
# window away from the pointer instead.
OUTSIDE = [(-1, 100), (100, -1), (640, 100), (100, 360),
           (-30000, -30000), (31000, 31000), (-30000, 31000), (31000, -30000)]


def clicks(*buttons):
    """xdotool arguments for one click of each button, back to back: without --delay 0 every
    click is followed by a pause of 100 ms."""
    return [word for button in buttons for word in ("click", "--delay", "0", button)]


def clamp(value, low, high):
    return max(low, min(value, high))


class RobustnessTest(ProgramTestCase):
    def shot(self):
        return self.app.contents()

    def paused(self):
        left, top, right, bottom = PAUSED_BOX
        box = self.app.contents(left, top, right - left, bottom - top)
        return has_text(box, *PAUSED_BOX)

    def wait_paused(self, paused):
        wait_for("paused" if paused else "running", lambda: self.paused() == paused)

    def mode_line(self):
        """The pixels of the general text's third line: "display mode: standard" or the heat
        view's "... temperature"."""
        left, top, right, bottom = MODE_LINE_BOX
        box = self.app.contents(left, top, right - left, bottom - top)
        return [box(x, y) for y in range(top, bottom) for x in range(left, right)]

    def wait_outline(self, half):
        """The red frame of a brush at picture (100, 100), 2 + 2 * half cells wide."""
        left = DEFAULT.pitch * (11 - half) - 2
        right = DEFAULT.pitch * (11 + half + 1)

        def framed():
            shot = self.shot()
            return (is_red(shot(left, 100)) and is_red(shot(right, 100))
                    and not is_red(shot(left - 1, 100)) and not is_red(shot(right + 1, 100)))
        wait_for(f"the outline of a brush {2 * half + 1} wide", framed)

    def select_rock(self):
        app = self.app
        app.point_at(100, 100, self.shot)
        app.point_at(*PALETTE[ROCK], self.shot)
        app.xdotool("click", "1")
        wait_for("rock selected", lambda: palette_selected(self.shot(), ROCK))

    def paint_block(self):
        app = self.app
        app.point_at(100, 100, self.shot)
        app.xdotool("mousedown", "1")
        try:
            wait_for("the rock block", lambda: self.rock_cells() == BLOCK)
        finally:
            app.xdotool("mouseup", "1")

    def rock_cells(self, shot=None):
        return {cell for cell in cells_where(shot or self.shot(), is_rock) if clear_of_text(cell)}

    def grid_colours(self, shot):
        return {(x, y): shot(*cell_pixel(x, y)) for x in range(64) for y in range(32)
                if clear_of_text((x, y))}

    def changed_cells(self, before):
        now = self.grid_colours(self.shot())
        return {cell for cell, colour in before.items() if now[cell] != colour}

    def close_with_status_0(self):
        self.app.send_close_request()
        self.assertEqual(self.app.wait_exit(), 0, self.app.error_output())

    def test_a_flood_of_input_events(self):
        app = self.app
        app.point_at(100, 100, self.shot)
        self.wait_outline(2)
        empty = self.grid_colours(self.shot())
        self.assertEqual(set(empty.values()), {(0, 0, 0)})

        # 4,000 keys: digits, letters (F among them), Space and F in quantity. Space an even
        # number of times, and 0 last, which lifts the frame-rate limit again.
        rng = random.Random(20240917)
        pool = list("0123456789abcdefghijklmnopqrstuvwxyz") + ["space"] * 6 + ["f"] * 6
        # B and R, which switch the brush's shape and replace, give way to C: the frame and the
        # block checked below are the square brush's. So do N, whose switch of the rules is a
        # step of undo (the Ctrl+Z below must find none), and D, which steps back in time.
        keys = [{"b": "c", "r": "c", "n": "c", "d": "c"}.get(key, key) for key in
                (rng.choice(pool) for _ in range(3999))]
        if keys.count("space") % 2:
            keys[-1] = "space"
        keys.append("0")
        mode_line = self.mode_line()
        app.xdotool("key", "--delay", "0", *keys)
        # T switches the heat view and H the key guide; either, left on, would hide the colours
        # and the frame checked below, so each is switched back if the flood left it on. Their
        # count does not tell: a key sent again within the same millisecond reaches the program
        # as a held key's repeat, which T and H do not act on. Once Ctrl+Z says there is nothing
        # to undo, over the guide too, every key before it has been handled.
        app.xdotool("key", "ctrl+z")
        wait_for("the status line", lambda: has_text(self.shot(), *STATUS_BOX))
        if self.shot()(*GUIDE_FRAME) == GUIDE_GREY:
            app.xdotool("key", "h")
            wait_for("the guide gone", lambda: self.shot()(*GUIDE_FRAME) != GUIDE_GREY)
        if self.mode_line() != mode_line:
            app.xdotool("key", "t")
            wait_for("the standard colours", lambda: self.mode_line() == mode_line)
        wait_for("the status line gone", lambda: not has_text(self.shot(), *STATUS_BOX))
        # The wheel has not been touched yet: once one step up shows, every key has been handled.
        app.xdotool("click", "4")
        self.wait_outline(3)
        self.assertFalse(self.paused())

        # 1,300 wheel steps: far past 50 up, far past 1 down, then back up to 5.
        app.xdotool("click", "--repeat", "600", "--delay", "0", "4")
        app.xdotool("click", "--repeat", "700", "--delay", "0", "5")
        app.xdotool("click", "--repeat", "4", "--delay", "0", "4")
        app.xdotool("key", "space")
        self.wait_paused(True)
        self.wait_outline(2)

        # 1,000 clicks of the left, middle and right buttons on the palette and beside the grid,
        # where no brush reaches.
        spots = PALETTE + [(300, 320), (620, 300), (620, 20)]
        burst = []
        for i in range(1000):
            x, y = spots[i % len(spots)]
            burst += ["mousemove", str(x), str(y)] + clicks(str(1 + i % 3))
        app.xdotool(*burst)
        app.xdotool("key", "space")
        self.wait_paused(False)
        self.assertEqual(self.changed_cells(empty), set(), "nothing painted")

        # Still answering: pick rock and paint.
        self.select_rock()
        self.paint_block()
        self.close_with_status_0()

    def panel_open(self):
        shot = self.shot()
        return all(shot(x, PANEL_TOP) == PANEL_EDGE for x in (13, 300, 590))

    def test_a_flood_of_input_events_with_the_material_panel_open(self):
        app = self.app
        app.point_at(100, 100, self.shot)
        self.wait_outline(2)
        empty = self.grid_colours(self.shot())
        app.xdotool("key", "Tab")
        wait_for("the panel", self.panel_open)

        # 3,000 keys: letters, digits, Space and Backspace in quantity, every one the panel's.
        rng = random.Random(20261216)
        pool = list("0123456789abcdefghijklmnopqrstuvwxyz") + ["space"] * 6 + ["BackSpace"] * 12
        app.xdotool("key", "--delay", "0", *[rng.choice(pool) for _ in range(3000)])
        # 600 wheel steps and 600 clicks of every button on the panel's own line of typed text,
        # which is no swatch: it stays open, and nothing paints.
        app.xdotool("click", "--repeat", "600", "--delay", "0", "4")
        burst = ["mousemove", str(PANEL_TEXT[0]), str(PANEL_TEXT[1])]
        for i in range(600):
            burst += clicks(str(1 + i % 3))
        app.xdotool(*burst)
        app.wait_frames(0.3)
        self.assertTrue(self.panel_open())
        self.assertFalse(self.paused(), "Space typed into the panel does not pause")

        # Escape closes the panel and nothing else: the program runs on, and the world is as it
        # was, the brush as it was.
        app.xdotool("key", "Escape")
        wait_for("the panel gone", lambda: not self.panel_open())
        app.point_at(100, 100, self.shot)
        self.wait_outline(2)
        self.assertIsNone(app.proc.poll())
        self.assertEqual(self.changed_cells(empty), set(), "nothing painted")

        # Still answering: pick rock and paint.
        self.select_rock()
        self.paint_block()
        self.close_with_status_0()

    def test_every_button_held_with_the_pointer_far_outside(self):
        app = self.app
        self.select_rock()
        self.paint_block()
        before = self.grid_colours(self.shot())

        for relative in OUTSIDE:
            pointer = (clamp(relative[0], 0, SCREEN[0] - 1), clamp(relative[1], 0, SCREEN[1] - 1))
            app.move_window(pointer[0] - relative[0], pointer[1] - relative[1])
            app.xdotool("mousemove", "--sync", str(pointer[0]), str(pointer[1]))
            for buttons in (["1"], ["3"], ["1", "2", "3", "4", "5"]):
                with self.subTest(pointer=relative, buttons=buttons):
                    app.xdotool(*[word for button in buttons for word in ("mousedown", button)])
                    try:
                        # The frame that handles the second toggle began after the first one
                        # showed: it sampled this pointer and brushed with these buttons down.
                        app.xdotool("key", "space")
                        self.wait_paused(True)
                        app.xdotool("key", "space")
                        self.wait_paused(False)
                    finally:
                        app.xdotool(*[word for button in buttons for word in ("mouseup", button)])
                    # Checked after each set: an erase could otherwise hide a stray paint.
                    self.assertEqual(self.changed_cells(before), set())

        app.move_window(0, 0)
        app.point_at(100, 100, self.shot)
        self.wait_outline(2)  # the wheel buttons went to the root window, not to the program
        self.assertTrue(palette_selected(self.shot(), ROCK))
        self.close_with_status_0()

    def resize(self, width, height):
        app = self.app
        app.xdotool("windowsize", "--sync", str(app.wid), str(width), str(height))
        wait_for(f"the window at {width} by {height}", lambda: app.size() == (width, height))

    def test_resized_to_one_pixel_and_past_the_screen_and_back(self):
        app = self.app
        self.select_rock()
        self.paint_block()
        shot = self.shot()
        block_colours = {cell: shot(*cell_pixel(*cell)) for cell in BLOCK}
        palette = [shot(x, y) for x in range(590, 640) for y in range(90, 270)]

        # One pixel shows the whole picture, so the pointer on it is at the picture's top-left
        # corner. No pixel can show that frames go on, so the test waits on the loop's work.
        self.resize(1, 1)
        app.move_pointer(0, 0)
        # Not the middle button here: over a cell it picks the cell's material, the air of cell
        # (0, 0), and the left button would then erase. It is clicked off the world below.
        app.xdotool(*clicks("1", "3", "4", "5"))
        app.wait_frames()
        app.xdotool("mousedown", "1")
        try:
            app.wait_frames()
        finally:
            app.xdotool("mouseup", "1")
        corner = block(range(0, 3), range(0, 3))

        # 4000 by 3000 shows the picture 6 times as large from window pixel (80, 420), well past
        # the screen's edges; the window's own pixels are read all the same.
        scale, origin = 6, (80, 420)
        self.resize(4000, 3000)
        app.move_pointer(1000, 200)  # the bar above the picture
        app.xdotool(*clicks("1", "2", "3"))
        # The middle button picks the material of a cell under the pointer: the clicks must be
        # handled before the pointer moves on to a cell. Space, pressed after them, shows when.
        paused_box = [origin[i % 2] + scale * edge for i, edge in enumerate(PAUSED_BOX)]

        def paused_at_scale():
            left, top, right, bottom = paused_box
            return has_text(app.contents(left, top, right - left, bottom - top), *paused_box)
        app.xdotool("key", "space")
        wait_for("paused at 6 times the size", paused_at_scale)
        app.xdotool("key", "space")
        wait_for("running at 6 times the size", lambda: not paused_at_scale())
        app.move_pointer(*cell_pixel(25, 5, scale, origin))
        second = block(range(23, 28), range(3, 8))
        nearby = [(x, y) for x in range(20, 31) for y in range(0, 11)]
        left, top = origin[0] + scale * DEFAULT.pitch * 20, origin[1]
        app.xdotool("mousedown", "1")
        try:
            def rock_nearby():
                side = scale * DEFAULT.pitch * 11
                box = app.contents(left, top, side, side)
                return {cell for cell in nearby
                        if is_rock(box(*cell_pixel(*cell, scale, origin)))} == second
            wait_for("a rock block at 6 times the size", rock_nearby)
        finally:
            app.xdotool("mouseup", "1")

        self.resize(640, 360)
        app.point_at(100, 100, self.shot)
        self.wait_outline(2)
        shot = self.shot()
        self.assertEqual(self.rock_cells(shot), BLOCK | corner | second)
        self.assertEqual({cell: shot(*cell_pixel(*cell)) for cell in BLOCK}, block_colours)
        self.assertEqual([shot(x, y) for x in range(590, 640) for y in range(90, 270)], palette)
        self.close_with_status_0()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
