"""The player's program's screen in the real window: the overlay's words, drawn as the font
draws them at the window's own resolution; the key guide as sharp at twice the size as at the
first; every text in the band below the world or in a box of its own, clear of the world's
cells, at the first size and a large one; the bar's squares in the materials' own colours; and
the first start's hint naming H and Tab, gone at the first key and not shown again."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import ROOT, BINARY, PALETTE, Siltbox, Xvfb, has_text, wait_for  # noqa: E402
from play_test import read_png  # noqa: E402

PROBE = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/test/tests/text_probe")
FONT = os.path.join(ROOT, "fonts", "Arial.ttf")

# Picture units: the overlay's lines below the world at the left, at size 12; the guide's title
# at size 15 and its first key, at the size the guide's layout chose.
OVERLAY = (8, 291, 12)
GUIDE_TITLE = (30, 32, 15, "Keys and buttons")
GUIDE_FIRST_KEY = (30, 52, "Left button")
# The world's area, and the band below it where the overlay, the heat key and the strip lie.
WORLD = (0, 0, 576, 288)
# The hint's line, high in the world's area.
HINT = (120, 30, 460, 48)
# The first swatch of the material panel, in the middle of its colour square.
PANEL_FIRST = (89, 58)


def probe(env, width, height, texts):
    """The texts as the font draws them, white on black, and each line's bounds: drawn on the
    display of `env`, as the window is."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "probe.png")
        args = [PROBE, FONT, out, str(width), str(height)]
        for size, x, y, text in texts:
            args += [str(size), str(x), str(y), text]
        result = subprocess.run(args, env=env, capture_output=True, text=True, check=True)
        boxes = [tuple(int(v) for v in line.split()) for line in result.stdout.splitlines()]
        return read_png(out), boxes


def drawn_as(shot, picture, box, origin=(0, 0)):
    """Whether the window shows in `box` (probe pixels; the window's are offset by `origin`) the
    probe's text: the red channel, which is the text's coverage for white and for the guide's
    keys alike, within a few levels on all but a few pixels. A text stretched from a smaller size
    misses on every edge."""
    left, top, right, bottom = box
    lit = missed = 0
    for y in range(top - 1, bottom + 1):
        for x in range(left - 1, right + 1):
            seen = shot(x + origin[0], y + origin[1])[0]
            wanted = picture(x, y)[0]
            lit += seen > 64 or wanted > 64
            missed += abs(seen - wanted) > 40
    return lit > 0 and missed <= max(2, lit // 50)


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="siltbox-screen-")
        self.xvfb = Xvfb()
        self.xvfb.env["XDG_DATA_HOME"] = self.data
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        self.xvfb.close()
        shutil.rmtree(self.data)

    def start(self, *args, seen=True):
        """The player's program, the hint already seen unless `seen` is false."""
        if seen:
            os.makedirs(os.path.join(self.data, "siltbox"), exist_ok=True)
            open(os.path.join(self.data, "siltbox", "hint-seen"), "w").close()
        self.app = Siltbox(BINARY, self.xvfb, ROOT, ["--play", *args])
        return self.app

    def resize(self, width, height):
        app = self.app
        app.xdotool("windowsize", "--sync", str(app.wid), str(width), str(height))
        wait_for("the window's size", lambda: app.size() == (width, height))
        # The pointer off the world, below the bar: no brush frame, no cell's lines.
        app.move_pointer(width - 10, height - 10)
        app.wait_frames(0.3)

    def overlay_reads(self, scale, lines):
        """Whether the overlay's lines read `lines`, each drawn as the font draws it at the
        window's scale; a line given as a beginning reads so far."""
        x, y, size = OVERLAY
        picture, boxes = probe(self.xvfb.env, 640 * scale, 360 * scale,
                               [(size * scale, x * scale, y * scale, "\n".join(lines))])
        shot = self.app.screenshot()
        return all(drawn_as(shot, picture, box) for box in boxes)

    def test_the_overlay_says_in_words_what_is_chosen_and_how_it_runs(self):
        app = self.start("--paused")
        for scale in (1, 2):
            self.resize(640 * scale, 360 * scale)
            wait_for(f"the overlay's words at {scale}x", lambda: self.overlay_reads(
                scale, ["sand", "round brush 5, replace off", "paused, 60 steps/s,"]))
        app.xdotool("key", "b", "r", "minus")
        wait_for("the brush, replace and the pace changed", lambda: self.overlay_reads(
            2, ["sand", "square brush 5, replace on", "paused, 30 steps/s,", "0 particles"]))

    def test_the_guide_is_drawn_sharp_at_the_first_size_and_at_twice_it(self):
        app = self.start("--paused")
        app.xdotool("key", "h")
        for scale in (1, 2):
            self.resize(640 * scale, 360 * scale)
            x, y, size, title = GUIDE_TITLE
            picture, boxes = probe(self.xvfb.env, 640 * scale, 360 * scale,
                                   [(size * scale, x * scale, y * scale, title)])
            wait_for(f"the guide's title at {scale}x",
                     lambda: drawn_as(app.screenshot(), picture, boxes[0]))
            # The rows' size is the layout's to choose: the first key must read as the font
            # draws it at one of the sizes the guide takes, letters spaced as the font spaces
            # them.
            x, y, key = GUIDE_FIRST_KEY
            shot = app.screenshot()
            sizes = [size for size in range(9, 14)
                     if drawn_as(shot, *(lambda p, b: (p, b[0]))(
                         *probe(self.xvfb.env, 640 * scale, 360 * scale,
                                [(size * scale, x * scale, y * scale, key)])))]
            self.assertEqual(len(sizes), 1, f"the first key at {scale}x")
            if scale == 1:
                self.assertGreaterEqual(sizes[0], 9)

    def test_every_text_lies_below_the_world_or_in_its_own_box_at_two_sizes(self):
        app = self.start()
        # Some steps to go back through, then paused in the past: the strip shows; the heat
        # view with the heat tool chosen: the key shows, and the tool's words on the first line.
        app.wait_frames(0.5)
        app.xdotool("key", "space", "d", "d", "t", "Tab")
        app.xdotool("type", "heat")
        app.xdotool("key", "Return")
        for scale in (1, 3):
            self.resize(640 * scale, 360 * scale)

            def clear(shot):
                left, top, right, bottom = (scale * edge for edge in WORLD)
                over = [(x, y) for y in range(top, bottom, 2) for x in range(left, right, 2)
                        if shot(x, y) != (0, 0, 0)]
                return not over

            def bands(shot):
                s = scale
                return (has_text(shot, 8 * s, 290 * s, 150 * s, 358 * s)
                        # Between the overlay's lines and the heat key, nothing.
                        and not has_text(shot, 200 * s, 288 * s, 221 * s, 360 * s)
                        # The key's strip, and the timeline strip's frame below it.
                        and shot(230 * s, 310 * s) != (0, 0, 0)
                        and shot(300 * s, 345 * s) != (0, 0, 0))
            # The status line naming the tool is a box of its own over the world's top rows for
            # its few seconds; once it has gone no text is left over any cell.
            wait_for(f"the texts in the band at {scale}x",
                     lambda: (lambda s: clear(s) and bands(s))(app.screenshot()))
            # The tool's words on the first line, so far as they name it.
            self.assertTrue(self.overlay_reads(scale, ["heat:"]))

    def test_the_bars_squares_show_the_materials_own_colours(self):
        app = self.start("--paused")
        shot = app.screenshot
        for index, name in enumerate(["sand", "rock", "water", "steam"]):
            square = wait_for("the bar's square drawn",
                              lambda: shot()(*PALETTE[index]) != (0, 0, 0) and
                              shot()(*PALETTE[index]))
            # The panel, narrowed to the material's name, shows its swatch first, in the
            # material's colour in the catalogue: the bar's square must have that colour (before
            # the typing is read, the first swatch is rock's).
            app.xdotool("key", "Tab")
            app.xdotool("type", name)
            wait_for(f"the panel's swatch of {name} in the colour of the bar's square {square}",
                     lambda: shot()(*PANEL_FIRST) == square)
            app.xdotool("key", "Tab")
            wait_for("the panel closed", lambda: shot()(*PANEL_FIRST) == (0, 0, 0))

    def test_the_first_start_shows_the_hint_until_a_key_and_never_again(self):
        app = self.start(seen=False)
        shot = app.screenshot
        wait_for("the hint", lambda: has_text(shot(), *HINT))
        app.xdotool("key", "b")
        wait_for("the hint gone", lambda: not has_text(shot(), *HINT))
        app.close()
        self.app = None
        app = self.start(seen=False)
        # Frames drawn, the overlay's lines among them, and still no hint.
        wait_for("the overlay", lambda: has_text(app.screenshot(), 8, 290, 150, 358))
        app.wait_frames(0.5)
        self.assertFalse(has_text(app.screenshot(), *HINT))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
