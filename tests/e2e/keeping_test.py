"""The player's program keeps what is made: Escape closes what is open and asks before quitting,
the world is kept on the way out (Escape, a signal) and offered back at the next start, a scene
is saved under a name typed in the window, and a scene that cannot be opened at start leaves the
window open on an empty world with the reason on the screen."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, FolderTestCase, Siltbox, block, cells_where, has_text,  # noqa: E402
                     is_sand, run_without_display, wait_for)

# The box of a question that waits for a key, across the middle of the picture, and the cells
# painted well below it by the player's round brush of size 5 (its square without the corners).
PROMPT = (30, 114, 560, 132)
PAINTED = block(range(8, 13), range(22, 27)) - {(8, 22), (8, 26), (12, 22), (12, 26)}


class KeepingTest(FolderTestCase):
    def start(self, *args, title="Siltbox"):
        self.app = Siltbox(BINARY, self.xvfb, self.dir, ("--play", "--paused", *args), title)
        return self.app

    def autosave(self):
        return os.path.join(self.xvfb.data, "siltbox", "autosave.silt")

    def sand_in_autosave(self):
        result = run_without_display(self.dir, "--info", self.autosave())
        self.assertEqual(result.returncode, 0, result.stderr)
        for line in result.stdout.splitlines():
            if line.startswith("sand: "):
                return int(line.split()[1])
        return 0

    def prompt_shown(self):
        return has_text(self.app.screenshot(), *PROMPT)

    def paint_sand(self):
        app = self.app
        app.point_at(90, 220)
        app.xdotool("mousedown", "1")
        wait_for("the sand painted", lambda: PAINTED <= cells_where(app.screenshot(), is_sand))
        app.xdotool("mouseup", "1")
        app.move_pointer(620, 340)

    def sand_shown(self):
        return cells_where(self.app.screenshot(), is_sand)

    def test_escape_asks_and_the_kept_world_comes_back_at_the_next_start(self):
        app = self.start()
        self.assertFalse(self.prompt_shown(), "no autosave yet, so nothing is offered")
        self.paint_sand()
        # The guide open: Escape closes it, and asks nothing.
        app.xdotool("key", "h")
        wait_for("the guide", lambda: has_text(app.screenshot(), 200, 40, 400, 60))
        app.xdotool("key", "Escape")
        wait_for("the guide closed", lambda: not has_text(app.screenshot(), 200, 40, 400, 60))
        self.assertFalse(self.prompt_shown())
        # Nothing open: Escape asks, and another key stays.
        app.xdotool("key", "Escape")
        wait_for("the quit question", self.prompt_shown)
        app.xdotool("key", "x")
        wait_for("the question gone", lambda: not self.prompt_shown())
        app.wait_frames(0.2)
        self.assertIsNone(app.proc.poll(), "a key other than Escape or Enter stays")
        # Escape twice quits, and the world is kept.
        app.xdotool("key", "Escape")
        wait_for("the quit question", self.prompt_shown)
        app.xdotool("key", "Escape")
        self.assertEqual(app.wait_exit(), 0, app.error_output())
        kept = self.sand_in_autosave()
        self.assertGreaterEqual(kept, len(PAINTED))
        app.close()

        # The next start offers it; Enter resumes it.
        app = self.start()
        wait_for("the offer", self.prompt_shown)
        self.assertFalse(self.sand_shown())
        app.xdotool("key", "Return")
        wait_for("the kept sand", lambda: PAINTED <= self.sand_shown())
        self.assertFalse(self.prompt_shown())
        # Quit with Enter this time: the world is kept again, the same.
        app.xdotool("key", "Escape")
        wait_for("the quit question", self.prompt_shown)
        app.xdotool("key", "Return")
        self.assertEqual(app.wait_exit(), 0, app.error_output())
        self.assertEqual(self.sand_in_autosave(), kept)
        app.close()

        # Started afresh with another key, and quit at once: the empty world keeps nothing, and
        # the autosave stays as it was.
        app = self.start()
        wait_for("the offer", self.prompt_shown)
        app.xdotool("key", "space")
        wait_for("the offer gone", lambda: not self.prompt_shown())
        self.assertFalse(self.sand_shown())
        app.xdotool("key", "Escape")
        wait_for("the quit question", self.prompt_shown)
        app.xdotool("key", "Escape")
        self.assertEqual(app.wait_exit(), 0, app.error_output())
        self.assertEqual(self.sand_in_autosave(), kept)

    def test_the_close_button_and_sigterm_keep_the_world_and_a_failed_keep_says_so(self):
        # The close button asks nothing: the world is kept and the program ends.
        app = self.start()
        self.paint_sand()
        app.send_close_request()
        self.assertEqual(app.wait_exit(), 0, app.error_output())
        closed = self.sand_in_autosave()
        self.assertGreaterEqual(closed, len(PAINTED))
        app.close()

        # Resumed, more sand, and SIGTERM: that world is kept, and the program ends as the
        # signal ends it.
        app = self.start()
        wait_for("the offer", self.prompt_shown)
        app.xdotool("key", "Return")
        wait_for("the kept sand", lambda: PAINTED <= self.sand_shown())
        app.point_at(400, 220)
        app.xdotool("mousedown", "1")
        wait_for("more sand", lambda: len(self.sand_shown()) > closed)
        app.xdotool("mouseup", "1")
        app.proc.send_signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), -signal.SIGTERM)
        self.assertGreater(self.sand_in_autosave(), closed)
        app.close()

        # Where nothing can be written (a folder in the autosave's place): the keep fails, says
        # so, and leaves what is there as it was, with no temporary beside it.
        os.remove(self.autosave())
        os.mkdir(self.autosave())
        app = self.start()
        wait_for("the offer", self.prompt_shown)
        app.xdotool("key", "space")
        wait_for("the offer gone", lambda: not self.prompt_shown())
        self.paint_sand()
        app.proc.send_signal(signal.SIGINT)
        self.assertEqual(app.wait_exit(), -signal.SIGINT)
        self.assertIn("siltbox: cannot keep the world in", app.error_output())
        self.assertTrue(os.path.isdir(self.autosave()))
        # Beside it only the mark of the hint seen, which the display's data folder starts with.
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.autosave()))),
                         ["autosave.silt", "hint-seen"])

    def test_save_as_takes_a_typed_name_and_never_replaces_a_file(self):
        # A scene in a folder that is not there: the save fails ...
        app = self.start("missing/x.silt", title="Siltbox - x.silt")
        self.paint_sand()
        app.xdotool("key", "ctrl+s")
        wait_for("the failure", lambda: "cannot save scene" in app.error_output())
        # ... and save as puts it elsewhere: here, the working folder.
        app.xdotool("key", "ctrl+shift+s")
        wait_for("the name field", self.prompt_shown)
        app.xdotool("type", "my scene")
        app.xdotool("key", "Return")
        wait_for("the scene saved", lambda: os.path.exists(self.path("my scene.silt")))
        wait_for("the title", lambda: app.title() == "Siltbox - my scene.silt")
        self.assertFalse(self.prompt_shown())
        saved = self.read("my scene.silt")

        # The same name again is refused, and the file stays; a bad name too; Escape gives up.
        app.xdotool("key", "ctrl+shift+s")
        wait_for("the name field", self.prompt_shown)
        app.xdotool("type", "my scene.silt")
        app.xdotool("key", "Return")
        app.xdotool("key", "BackSpace")
        app.wait_frames(0.2)
        self.assertTrue(self.prompt_shown(), "a refused name leaves the field open")
        app.xdotool("key", "Escape")
        wait_for("the field closed", lambda: not self.prompt_shown())
        self.assertEqual(self.read("my scene.silt"), saved)
        self.assertEqual(sorted(os.listdir(self.dir)), ["fonts", "my scene.silt"])

    def test_a_scene_that_cannot_be_opened_leaves_the_window_open_with_the_reason(self):
        # A name long enough that the whole message takes more than a line.
        broken = os.path.join("scenes-kept-in-a-folder-with-a-long-name", "broken.silt")
        os.mkdir(self.path(os.path.dirname(broken)))
        with open(self.path(broken), "wb") as f:
            f.write(b"not a scene at all, but a long enough line of text to be read")
        app = self.start(broken)
        self.assertIn(f"siltbox: cannot open scene {broken}: ", app.error_output())
        # The whole reason on the screen: it wraps onto a second line of the status line.
        wait_for("the reason on two lines", lambda: has_text(app.screenshot(), 4, 4, 300, 22)
                 and has_text(app.screenshot(), 4, 24, 300, 40))
        self.assertFalse(self.sand_shown())
        # Ctrl+S saves a new scene, never over the file that could not be read.
        with open(self.path(broken), "rb") as f:
            before = f.read()
        app.xdotool("key", "ctrl+s")
        wait_for("a new scene", lambda: len(os.listdir(self.dir)) == 3)
        with open(self.path(broken), "rb") as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
