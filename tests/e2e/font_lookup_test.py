"""Where the program finds its font: fonts/Arial.ttf in the working folder first, exactly as a
plain run always has; only when nothing is there, the copy installed beside the program
(BIN/../share/siltbox/fonts/Arial.ttf, found from the program's own location); otherwise the
font message and status 1 before any window. And runs with arguments that need no window never
touch the font file, so a FIFO there holds none of them up."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, ROOT, Siltbox, Xvfb  # noqa: E402

FONT = os.path.join(ROOT, "fonts", "Arial.ttf")
FONT_MESSAGE = "Failed to open font from file\n"


def put_font(folder, kind):
    """fonts/Arial.ttf under `folder`: the real font, a file that is no font, or nothing."""
    if kind is None:
        return
    os.makedirs(os.path.join(folder, "fonts"), exist_ok=True)
    path = os.path.join(folder, "fonts", "Arial.ttf")
    if kind == "good":
        shutil.copy(FONT, path)
    elif kind == "bad":
        with open(path, "w") as f:
            f.write("this is not a font\n")
    elif kind == "fifo":
        os.mkfifo(path)


class FontLookupTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="siltbox-font-")
        # An installed layout: PREFIX/bin/siltbox, its font in PREFIX/share/siltbox/fonts.
        self.prefix = os.path.join(self.work, "prefix")
        os.makedirs(os.path.join(self.prefix, "bin"))
        self.program = os.path.join(self.prefix, "bin", "siltbox")
        shutil.copy(BINARY, self.program)
        self.installed = os.path.join(self.prefix, "share", "siltbox")
        self.working = os.path.join(self.work, "working")
        os.makedirs(self.working)
        self.xvfb = Xvfb()

    def tearDown(self):
        self.xvfb.close()
        shutil.rmtree(self.work)

    def start(self, *args):
        """Runs the program in the working folder; the Siltbox object once its window shows, or
        the finished process when it ended first."""
        process = subprocess.Popen([self.program, *args], cwd=self.working, env=self.xvfb.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            out, err = process.communicate(timeout=5)
            return subprocess.CompletedProcess(process.args, process.returncode, out, err)
        except subprocess.TimeoutExpired:
            # Still running after five seconds: it got past its font.
            process.kill()
            process.communicate()
        return None

    def test_the_working_folders_font_first_then_the_installed_one(self):
        # (working folder, installed copy, whether the window opens)
        cases = [
            ("good", None, True),    # a run from the clone, as always
            (None, "good", True),    # an installed program started anywhere
            ("good", "bad", True),   # both: the working folder's wins ...
            ("bad", "good", False),  # ... even when it is no font
            (None, None, False),     # neither: the font message and status 1
            (None, "bad", False),
            ("fifo", "good", False),  # something there that is no file: refused, not waited on
        ]
        for working, installed, opens in cases:
            for args in ((), ("--paused",)):
                with self.subTest(working=working, installed=installed, args=args):
                    shutil.rmtree(os.path.join(self.working, "fonts"), ignore_errors=True)
                    shutil.rmtree(self.installed, ignore_errors=True)
                    put_font(self.working, working)
                    put_font(self.installed, installed)
                    if opens:
                        app = Siltbox(self.program, self.xvfb, self.working, args)
                        self.assertNotIn("font", app.error_output())
                        app.close()
                    else:
                        ended = self.start(*args)
                        self.assertIsNotNone(ended, "the program did not stop at its font")
                        self.assertEqual(ended.returncode, 1)
                        self.assertTrue(ended.stderr.endswith(FONT_MESSAGE), ended.stderr)

    def test_runs_without_a_window_never_touch_the_font(self):
        put_font(self.working, "fifo")
        put_font(self.installed, "good")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        for args, status in ((["--version"], 0), (["--help"], 0), (["--bogus"], 2),
                             (["--steps", "2", "--out", "a.silt"], 0), (["--info", "a.silt"], 0)):
            with self.subTest(args=args):
                # A run that opened the FIFO would wait for a writer until the timeout.
                result = subprocess.run([self.program, *args], cwd=self.working, env=env,
                                        capture_output=True, text=True, timeout=10)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertNotIn("font", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
