"""The real program opens its 640 by 360 "Siltbox" window, draws, and ends with status 0 on a
close request."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import ProgramTestCase, wait_for  # noqa: E402


class WindowTest(ProgramTestCase):
    def test_opens_titled_window_and_closes_on_request(self):
        self.assertEqual(self.app.title(), "Siltbox")
        self.assertEqual(self.app.size(), (640, 360))
        # An empty grid is drawn as black, the same as the cleared background.
        shot = wait_for("a drawn frame", self.app.screenshot)
        self.assertEqual(shot(300, 150), (0, 0, 0))
        self.app.send_close_request()
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
