"""Input meant for the window alone: Escape and clicks given to another program leave Siltbox be,
quick clicks paint, and held keys act once (but for Space, F, undo and redo)."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, ROOT, Siltbox, Xvfb, block, cell_pixel,  # noqa: E402
                     cells_where, has_text, is_sand, wait_for)

# Another program's small window, lying over the grid: window pixels 100..299 by 50..149.
OTHER_AT = (100, 50)
OTHER_SIZE = (200, 100)
# The general text lies over the grid's bottom-left rows.
STATUS = (8, 4, 300, 22)
HEAT_20_DEGREES = (5, 0, 255)


class OtherWindow:
    """xmessage, placed over the program's window. Without a window manager nothing moves it or
    gives it the focus but the test."""

    def __init__(self, xvfb):
        self.env = xvfb.env
        width, height = OTHER_SIZE
        self.proc = subprocess.Popen(
            ["xmessage", "-geometry", f"{width}x{height}+{OTHER_AT[0]}+{OTHER_AT[1]}",
             "another program"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.wid = wait_for("the other window", self._find).split()[0]

    def _find(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Xmessage"],
                             env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def focus(self):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], env=self.env, check=True)

    def close(self):
        self.proc.kill()
        self.proc.wait()


class InputTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        os.symlink(os.path.join(ROOT, "fonts"), os.path.join(self.dir, "fonts"))
        self.xvfb = Xvfb()
        self.other = None
        self.app = None

    def tearDown(self):
        if self.other:
            self.other.close()
        if self.app:
            self.app.close()
        self.xvfb.close()
        self.work.cleanup()

    def start(self, *args, title="Siltbox"):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, args, title)
        return self.app

    def shot(self):
        return self.app.screenshot()

    def pause_with_sand(self):
        app = self.app
        app.xdotool("key", "space")
        wait_for("paused", lambda: has_text(self.shot(), 15, 270, 70, 284))
        app.pick(0)

    def assert_running(self):
        self.app.wait_frames(0.3)
        self.assertIsNone(self.app.proc.poll(), self.app.error_output())

    def test_escape_in_another_program_leaves_the_window_open(self):
        app = self.start()
        self.other = OtherWindow(self.xvfb)
        self.other.focus()
        # Held in the other program while the pointer passes over Siltbox, which sees the moves.
        # (Siltbox lies at the screen's corner: its pixels are the screen's.)
        app.xdotool("mousemove", "400", "200")
        app.xdotool("keydown", "Escape")
        try:
            for x in range(400, 560, 20):
                app.xdotool("mousemove", str(x), "220")
            self.assert_running()
            # The focus comes back while that Escape is still down, repeating: not meant here.
            app.xdotool("windowfocus", "--sync", str(app.wid))
            app.xdotool("mousemove", "420", "240")
            self.assert_running()
        finally:
            app.xdotool("keyup", "Escape")
        self.assert_running()
        # Pressed here, Escape quits as always.
        app.xdotool("keydown", "Escape")
        try:
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.xdotool("keyup", "Escape")

    def test_clicks_meant_for_a_window_on_top_do_not_paint(self):
        app = self.start()
        self.pause_with_sand()
        self.other = OtherWindow(self.xvfb)
        under = block(range(12, 33), range(6, 16))  # the cells the other window covers

        def painted():
            # The window's own pixels, the covered ones too.
            return cells_where(app.contents(0, 0, 576, 288), is_sand)

        def drag(start, end):
            app.xdotool("mousemove", *map(str, start))
            app.xdotool("mousedown", "1")
            try:
                app.xdotool("mousemove", *map(str, end))
                app.wait_frames(0.3)
            finally:
                app.xdotool("mouseup", "1")

        # The other window has the focus: dragging in it, or over Siltbox, paints nothing.
        self.other.focus()
        drag((150, 80), (250, 120))
        drag((400, 200), (450, 220))
        # Siltbox has the focus, but the pointer is over the window on top.
        app.xdotool("windowfocus", "--sync", str(app.wid))
        drag((150, 80), (250, 120))
        app.wait_frames(0.3)
        self.assertEqual(painted(), set())

        # Over its own window, with the focus, it paints as always: pressed once a frame has
        # seen the pointer there, or the press could be painted where the pointer was before.
        app.point_at(400, 200)
        drag((400, 200), (400, 200))
        wait_for("sand at (44, 22)", lambda: block(range(42, 47), range(20, 25)) <= painted())
        self.assertFalse(painted() & under)

    def test_quick_clicks_paint_at_a_low_frame_rate(self):
        app = self.start()
        self.pause_with_sand()
        app.xdotool("type", "1")  # 15 frames a second: a click takes far less than a frame
        spots = [(8 + 7 * i, 4 + 6 * (i % 3)) for i in range(8)]
        for x, y in spots:
            # A frame has seen the pointer on the spot before the click: one that saw the button
            # held would paint it where it sampled the pointer.
            app.point_at(*cell_pixel(x, y))
            app.xdotool("click", "1")
        blocks = [block(range(x - 2, x + 3), range(y - 2, y + 3)) for x, y in spots]
        app.move_pointer(620, 340)
        wait_for("a block of sand for every click",
                 lambda: all(cells <= cells_where(self.shot(), is_sand) for cells in blocks))
        # Each click is a step of its own: one undo takes back the last alone.
        app.xdotool("key", "ctrl+z")
        wait_for("the last block undone",
                 lambda: cells_where(self.shot(), is_sand) == set().union(*blocks[:-1]))

    def hold(self, keys, seconds=1.5):
        """Holds `keys` down for `seconds`, long enough for the key's repeats, and for as long
        as the frame loop takes to run a while with them down."""
        self.app.xdotool("keydown", keys)
        try:
            time.sleep(seconds)
            self.app.wait_frames(0.2)
        finally:
            self.app.xdotool("keyup", keys)

    def test_held_keys_act_once(self):
        app = self.start("held.silt", title="Siltbox - held.silt")
        self.pause_with_sand()
        app.xdotool("key", "ctrl+s")
        wait_for("the scene saved", lambda: os.path.exists(os.path.join(self.dir, "held.silt")))
        sand = block(range(9, 14), range(9, 14))
        app.point_at(100, 100)
        app.xdotool("mousedown", "1")
        wait_for("sand", lambda: cells_where(self.shot(), is_sand) == sand)
        app.xdotool("mouseup", "1")
        app.move_pointer(620, 340)

        # Ctrl+R held reverts once: one undo brings the sand back.
        self.hold("ctrl+r")
        wait_for("the saved, empty world", lambda: not cells_where(self.shot(), is_sand))
        app.xdotool("key", "ctrl+z")
        wait_for("the sand back", lambda: cells_where(self.shot(), is_sand) == sand)
        # A revert that changes nothing is no step: after two, one undo brings the sand back.
        app.xdotool("key", "ctrl+r")
        wait_for("the empty world", lambda: not cells_where(self.shot(), is_sand))
        app.xdotool("key", "ctrl+r")
        app.wait_frames(0.2)
        app.xdotool("key", "ctrl+z")
        wait_for("the sand back", lambda: cells_where(self.shot(), is_sand) == sand)

        # T, H and Tab (the material panel) held: switched once, and never back while held.
        def heat_view(shot):
            return all(shot(*cell_pixel(x, y)) == HEAT_20_DEGREES for x, y in sand)

        def guide(shot):
            return shot(16, 100) == (160, 160, 160)

        def panel(shot):
            return all(shot(x, 16) == (160, 160, 160) for x in (13, 300, 590))

        for key, shown in [("t", heat_view), ("h", guide), ("Tab", panel)]:
            app.xdotool("keydown", key)
            try:
                wait_for(f"{key} switched", lambda: shown(self.shot()))
                end = time.monotonic() + 1.5
                while time.monotonic() < end:
                    self.assertTrue(shown(self.shot()), f"{key} switched back while held")
            finally:
                app.xdotool("keyup", key)
            app.wait_frames(0.2)
            self.assertTrue(shown(self.shot()), key)
            app.xdotool("key", key)
            wait_for(f"{key} switched back", lambda: not shown(self.shot()))

        # F2 held: one screenshot, and no other once it is there and the loop has run on.
        def pictures():
            return [name for name in os.listdir(self.dir) if name.endswith(".png")]
        self.hold("F2")
        wait_for("the screenshot", pictures)
        app.wait_frames(0.3)
        self.assertEqual(len(pictures()), 1, pictures())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
