"""The play keys in the real window: every material on the palette, lava against rock, the
picker, the heat view, undo and redo, screenshots and the key guide."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from harness import (ROOT, BINARY, PALETTE, ProgramTestCase, Siltbox, Xvfb, block,  # noqa: E402
                     cell_pixel, cells_where, has_text, is_rock, is_sand,
                     is_white, wait_for)

# The first swatch of the material panel, in the middle of its colour square.
PANEL_FIRST = (109, 62)
# The classic eight materials' colours: sand, rock, water, steam, lava, ice, glass, molten glass.
MOLTEN_GLASS_SWATCH = (255, 188, 79)
EIGHT_COLOURS = [(255, 255, 0), (128, 128, 128), (0, 128, 255), (0, 255, 0),
                 (255, 115, 0), (131, 206, 255), (207, 255, 245), (255, 188, 79)]
FOUR_COLOURS = EIGHT_COLOURS[:4]
SAND, ROCK, WATER, STEAM, LAVA = range(5)

# Room temperature, 20 degrees, on the player's thermal scale.
ROOM_THERMAL = (22, 22, 30)

# The grid without the general text's corner, for comparing whole pictures of the world.
GRID_ROWS = 260


def is_lava(colour):
    r, g, b = colour
    return r >= 230 and 90 <= g <= 140 and b <= 25


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG, as a function (x, y) -> (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, header
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
        rows.append(line)
        previous = line

    def pixel(x, y):
        i = x * channels
        return tuple(rows[y][i:i + 3])

    pixel.size = (width, height)
    return pixel


class PlayTest(ProgramTestCase):
    def shot(self):
        return self.app.screenshot()

    def click_at(self, x, y, button="1"):
        self.app.click_at(x, y, button)

    def pick(self, index):
        """A palette square, selected before the pointer moves on."""
        self.app.pick(index)

    def pause(self):
        self.app.xdotool("key", "space")
        wait_for("paused", lambda: has_text(self.shot(), 15, 270, 70, 284))

    def paint(self, x, y, cells_ok):
        """Holds the left button at (x, y) until the grid shows what cells_ok accepts."""
        self.app.point_at(x, y)
        self.app.xdotool("mousedown", "1")
        try:
            wait_for(f"paint at {x}, {y}", lambda: cells_ok(self.shot()))
        finally:
            self.app.xdotool("mouseup", "1")

    def grid(self, shot=None):
        shot = shot or self.shot()
        return [shot(x, y) for y in range(GRID_ROWS) for x in range(576)]

    def squares(self, shot, places):
        return [shot(*place) for place in places]

    def test_a_material_chosen_in_the_panel_paints_and_the_bar_keeps_four_squares(self):
        app = self.app
        wait_for("four squares", lambda: self.squares(self.shot(), PALETTE) == FOUR_COLOURS)
        self.choose_in_panel("molten", MOLTEN_GLASS_SWATCH)
        shot = self.shot()
        self.assertEqual(self.squares(shot, PALETTE), FOUR_COLOURS)
        self.assertEqual(shot(615, 300), (0, 0, 0), "no square below the four")
        self.assertFalse(any(is_white(shot(598, y)) for y in range(0, 360)), "no band")
        # The left button paints what is selected.
        self.paint(300, 100, lambda shot: shot(*cell_pixel(33, 11))[0] >= 235
                   and 168 <= shot(*cell_pixel(33, 11))[1] <= 208)

    def choose_in_panel(self, typed, colour):
        """Opens the material panel, types until the first swatch shows `colour`, and clicks it."""
        app = self.app
        app.xdotool("key", "Tab")
        wait_for("the panel", lambda: self.shot()(300, 16) == (160, 160, 160))
        app.xdotool("type", "--delay", "20", typed)
        wait_for(f"{typed} first", lambda: self.shot()(*PANEL_FIRST) == colour)
        self.click_at(*PANEL_FIRST)
        wait_for("the panel gone", lambda: self.shot()(300, 16) != (160, 160, 160))

    def test_lava_painted_against_rock_melts_it(self):
        app = self.app
        self.pick(ROCK)
        # A wall of rock on the floor, columns 41 to 45, rows 22 to 31.
        wall = block(range(41, 46), range(22, 32))
        self.paint(390, 216, lambda shot: block(range(41, 46), range(22, 27)) <=
                   cells_where(shot, is_rock))
        self.paint(390, 261, lambda shot: wall <= cells_where(shot, is_rock))

        self.choose_in_panel("lava", EIGHT_COLOURS[LAVA])
        # A pool of lava poured beside the wall, with a brush 9 cells wide: it flows against the
        # wall and melts into it.
        app.xdotool("click", "--repeat", "4", "--delay", "0", "4")
        self.paint(330, 250, lambda shot: len({(x, y) for x, y in cells_where(shot, is_lava)
                                               if x <= 40}) >= 60)
        app.move_pointer(620, 340)
        wait_for("wall cells melted into lava",
                 lambda: len(cells_where(self.shot(), is_lava) & wall) >= 3, deadline=30)

    def test_a_middle_click_picks_the_material_of_the_cell(self):
        self.pause()
        self.pick(ROCK)
        self.paint(100, 100, lambda shot: block(range(9, 14), range(9, 14)) <=
                   cells_where(shot, is_rock))
        self.pick(SAND)

        self.click_at(100, 100, "2")
        wait_for("rock picked", lambda: is_white(self.shot()(598, PALETTE[ROCK][1]))
                 and not is_white(self.shot()(598, PALETTE[SAND][1])))
        # Air picks the eraser: no square is selected, and the left button erases.
        self.click_at(300, 100, "2")
        wait_for("no square selected",
                 lambda: not any(is_white(self.shot()(598, y)) for y in range(90, 270)))
        self.paint(100, 100, lambda shot: not cells_where(shot, is_rock))
        # A middle click on a square still selects it.
        self.click_at(*PALETTE[WATER], "2")
        wait_for("water selected", lambda: is_white(self.shot()(598, PALETTE[WATER][1])))

    def test_t_shows_the_temperatures_and_names_the_display_mode(self):
        app = self.app
        self.pause()
        self.pick(SAND)
        sand = block(range(9, 14), range(9, 14))
        self.paint(100, 100, lambda shot: sand <= cells_where(shot, is_sand))
        app.move_pointer(620, 340)
        # The third line of the general text: "display mode: standard" or "... temperature".
        mode_line = (15, 304, 215, 320)

        def line(shot):
            return [shot(x, y) for y in range(mode_line[1], mode_line[3])
                    for x in range(mode_line[0], mode_line[2])]
        standard = line(self.shot())
        self.assertTrue(has_text(self.shot(), *mode_line))

        app.xdotool("key", "t")
        # New particles sit at 20 degrees: (5, 0, 255) in the temperature colouring.
        wait_for("sand drawn by temperature",
                 lambda: cells_where(self.shot(), lambda c: c == (5, 0, 255)) == sand)
        wait_for("the display mode line changed", lambda: line(self.shot()) != standard)
        app.xdotool("key", "t")
        wait_for("sand in its own colours", lambda: cells_where(self.shot(), is_sand) == sand)
        wait_for("the display mode line back", lambda: line(self.shot()) == standard)

    def test_ctrl_z_takes_back_a_stroke_and_ctrl_y_brings_it_back(self):
        app = self.app
        self.pause()
        # Nothing to undo yet: the status line at the top says so, and nothing changes.
        app.point_at(300, 200)
        empty = self.grid()
        app.xdotool("key", "ctrl+z")
        wait_for("the status line", lambda: has_text(self.shot(), 8, 4, 200, 22))

        self.pick(SAND)
        first = block(range(9, 14), range(9, 14))
        self.paint(100, 100, lambda shot: cells_where(shot, is_sand) == first)
        app.point_at(300, 200)
        # Wait for the status line to go, so that whole pictures compare.
        wait_for("the status line gone", lambda: not has_text(self.shot(), 8, 4, 300, 22))
        before = self.grid()
        self.assertTrue(before != empty)

        self.pick(ROCK)
        self.paint(300, 200, lambda shot: block(range(31, 36), range(20, 25)) <=
                   cells_where(shot, is_rock))
        app.point_at(300, 200)
        after = self.grid()

        app.xdotool("key", "ctrl+z")
        wait_for("the picture before the rock stroke",
                 lambda: not has_text(self.shot(), 8, 4, 300, 22) and self.grid() == before)
        app.xdotool("key", "ctrl+y")
        wait_for("the rock stroke back",
                 lambda: not has_text(self.shot(), 8, 4, 300, 22) and self.grid() == after)
        app.xdotool("key", "ctrl+shift+z")
        wait_for("nothing to redo said", lambda: has_text(self.shot(), 8, 4, 200, 22))
        wait_for("the status line gone", lambda: not has_text(self.shot(), 8, 4, 300, 22))
        self.assertTrue(self.grid() == after, "nothing changed")
        # Two undos go back past both strokes.
        app.xdotool("key", "ctrl+z", "ctrl+z")
        wait_for("the empty world", lambda: not has_text(self.shot(), 8, 4, 300, 22)
                 and self.grid() == empty, deadline=30)

    def test_h_shows_and_hides_the_key_guide(self):
        app = self.app
        app.move_pointer(620, 340)
        frame = (16, 100)  # on the guide's grey frame, over black otherwise
        self.assertEqual(self.shot()(*frame), (0, 0, 0))
        app.xdotool("key", "h")
        wait_for("the guide", lambda: self.shot()(*frame) == (160, 160, 160)
                 and has_text(self.shot(), 30, 40, 180, 330))
        app.xdotool("key", "h")
        wait_for("the guide gone", lambda: self.shot()(*frame) == (0, 0, 0))


class PlayersHeatViewTest(ProgramTestCase):
    """The player's program: T shows the thermal scale and its key below the grid."""

    # Paused from the start: the player's overlay says so in a line of its own place.
    args = ("--play", "--paused")
    shot, pick, paint = PlayTest.shot, PlayTest.pick, PlayTest.paint

    def test_t_shows_the_thermal_scale_and_its_key(self):
        app = self.app
        self.pick(SAND)
        # The player's round brush of size 5: its square without the four corners.
        sand = block(range(9, 14), range(9, 14)) - {(9, 9), (9, 13), (13, 9), (13, 13)}
        self.paint(100, 100, lambda shot: sand <= cells_where(shot, is_sand))
        app.move_pointer(620, 340)
        # The key's strip: its first mark (-30 degrees) deep blue, its last (3000) white.
        cold_end, hot_end = (228, 310), (228 + 26 * 8, 310)
        self.assertEqual(self.shot()(*cold_end), (0, 0, 0))

        app.xdotool("key", "t")
        # New particles sit at 20 degrees: dark, as room temperature is on the scale.
        wait_for("sand drawn by temperature",
                 lambda: cells_where(self.shot(), lambda c: c == ROOM_THERMAL) == sand)
        wait_for("the key", lambda: self.shot()(*cold_end) == (10, 50, 220)
                 and self.shot()(*hot_end) == (255, 255, 255))
        app.xdotool("key", "t")
        wait_for("sand in its own colours", lambda: cells_where(self.shot(), is_sand) == sand)
        wait_for("the key gone", lambda: self.shot()(*cold_end) == (0, 0, 0))


class ScreenshotTest(unittest.TestCase):
    """F2 and Shift+F2 in a folder of its own, so that the pictures land nowhere else."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="siltbox-f2-")
        os.symlink(os.path.join(ROOT, "fonts"), os.path.join(self.folder, "fonts"))
        self.xvfb = Xvfb()
        self.app = Siltbox(BINARY, self.xvfb, self.folder)

    def tearDown(self):
        self.app.close()
        self.xvfb.close()
        shutil.rmtree(self.folder)

    def pictures(self):
        return sorted(name for name in os.listdir(self.folder)
                      if name.startswith("siltbox-") and name.endswith(".png"))

    def new_picture(self, taken):
        """The name of the one picture that is not in `taken`, once it is there."""
        names = wait_for("the PNG", lambda: [name for name in self.pictures()
                                            if name not in taken])
        self.assertEqual(len(names), 1)
        self.assertRegex(names[0], r"^siltbox-\d{8}-\d{6}(-\d+)?\.png$")
        return names[0]

    def test_shift_f2_writes_the_window_and_f2_the_world_alone(self):
        app = self.app
        shot = app.screenshot
        app.xdotool("key", "space")
        wait_for("paused", lambda: has_text(shot(), 15, 270, 70, 284))
        app.pick(1)
        app.point_at(200, 150)
        app.xdotool("mousedown", "1")
        wait_for("rock", lambda: len(cells_where(shot(), is_rock)) >= 25)
        app.xdotool("mouseup", "1")
        # The brush's red frame over the empty grid, the overlay texts below it.
        app.move_pointer(400, 100)
        wait_for("the brush frame", lambda: any(shot()(x, 100) == (255, 0, 0)
                                                for x in range(360, 440)))

        # Shift+F2: the whole window, as it was shown.
        app.xdotool("key", "shift+F2")
        whole = self.new_picture([])
        wait_for("the status line naming it", lambda: has_text(shot(), 8, 4, 300, 22))
        # F2 while that message shows: the world alone, without the message, texts or frame.
        app.xdotool("key", "F2")
        world = self.new_picture([whole])
        wait_for("the status line gone", lambda: not has_text(shot(), 8, 4, 300, 22))
        window = shot()

        picture = read_png(os.path.join(self.folder, whole))
        self.assertEqual(picture.size, window.size)
        # Everything but the frame-rate line, which may have changed since.
        differing = [(x, y) for y in range(window.size[1]) for x in range(window.size[0])
                     if not (y in range(318, 340) and x < 200) and picture(x, y) != window(x, y)]
        self.assertEqual(differing[:10], [])

        alone = read_png(os.path.join(self.folder, world))
        self.assertEqual(alone.size, (576, 288))
        self.assertTrue(has_text(window, 15, 270, 70, 284))
        self.assertFalse(has_text(alone, 15, 270, 70, 284), "the overlay text is in it")
        grid = [(x, y) for y in range(288) for x in range(576)]
        self.assertTrue(any(window(x, y) == (255, 0, 0) for x, y in grid))
        self.assertFalse(any(alone(x, y) == (255, 0, 0) for x, y in grid), "the brush frame")
        self.assertEqual(len(cells_where(alone, is_rock)), len(cells_where(window, is_rock)))
        # Elsewhere it is the window's picture of the world, pixel for pixel.
        differing = [(x, y) for x, y in grid
                     if window(x, y) != (255, 0, 0) and not (y >= 260 and x < 220)
                     and alone(x, y) != window(x, y)]
        self.assertEqual(differing[:10], [])

        # At twice the size, twice the pixels: the world as that window shows it.
        app.xdotool("windowsize", "--sync", str(app.wid), "1280", "720")
        wait_for("the bigger window", lambda: app.size() == (1280, 720))
        app.move_pointer(1270, 710)
        app.wait_frames(0.2)
        app.xdotool("key", "F2")
        bigger = read_png(os.path.join(self.folder, self.new_picture([whole, world])))
        self.assertEqual(bigger.size, (1152, 576))
        mismatched = [(x, y) for x, y in grid[::97]
                      if window(x, y) != (255, 0, 0) and not (y >= 260 and x < 220)
                      and bigger(2 * x + 1, 2 * y + 1) != window(x, y)]
        self.assertEqual(mismatched[:10], [])

        # A second picture in the same second gets a name of its own; none is replaced.
        app.xdotool("key", "F2", "F2")
        wait_for("five pictures", lambda: len(self.pictures()) == 5)


# Mounts a small tmpfs over the folder in a mount namespace of the program's own, fills it, and
# starts the program there: the disk is full from the program's first frame, for any user that
# may make a user namespace, and the mount goes when the program does.
FULL_DISK = """
mount -t tmpfs -o size=256k siltbox-full "$1" && cd "$1" && ln -s "$2" fonts || exit 97
head -c 1048576 /dev/zero > filler 2>/dev/null
exec "$3" --paused
"""


class FullDiskScreenshotTest(unittest.TestCase):
    """F2 with no room left on the disk: no picture is claimed and nothing is left behind."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="siltbox-full-")
        probe = subprocess.run(["unshare", "--mount", "--map-root-user", "mount", "-t", "tmpfs",
                                "-o", "size=64k", "probe", self.folder], capture_output=True)
        if probe.returncode != 0:
            shutil.rmtree(self.folder)
            self.skipTest(f"no tmpfs of our own: {probe.stderr.decode(errors='replace')}")
        self.xvfb = Xvfb()
        self.app = Siltbox("unshare", self.xvfb, self.folder,
                           ["--mount", "--map-root-user", "sh", "-c", FULL_DISK, "sh", self.folder,
                            os.path.join(ROOT, "fonts"), BINARY])

    def tearDown(self):
        self.app.close()
        self.xvfb.close()
        shutil.rmtree(self.folder)

    def disk(self, name=""):
        """A path on the full disk, as the program sees it: its working folder."""
        return os.path.join(f"/proc/{self.app.proc.pid}/cwd", name)

    def errors(self):
        return [line for line in self.app.error_output().splitlines()
                if line.startswith("siltbox:")]

    def test_f2_on_a_full_disk_says_so_and_leaves_nothing(self):
        app = self.app
        shot = app.screenshot
        self.assertEqual(sorted(os.listdir(self.disk())), ["filler", "fonts"])
        self.assertEqual(os.statvfs(self.disk()).f_bavail, 0)
        app.move_pointer(620, 340)
        wait_for("no cell text", lambda: not has_text(shot(), 450, 290, 520, 340))

        app.xdotool("key", "F2")
        wait_for("the failure on standard error", self.errors)
        self.assertEqual(self.errors(),
                         ["siltbox: cannot save screenshot: No space left on device"])
        wait_for("the status line saying so", lambda: has_text(shot(), 8, 4, 300, 22))
        self.assertEqual(sorted(os.listdir(self.disk())), ["filler", "fonts"])

        # With room again the same key saves a whole picture, and says nothing more on stderr.
        os.remove(self.disk("filler"))
        app.xdotool("key", "F2")
        # The picture is written to a hidden file first and named when it is whole: wait for the
        # name, not the temporary file.
        names = wait_for("the PNG", lambda: [name for name in os.listdir(self.disk())
                                            if name.endswith(".png") and not name.startswith(".")])
        self.assertRegex(names[0], r"^siltbox-\d{8}-\d{6}(-\d+)?\.png$")
        self.assertEqual(sorted(os.listdir(self.disk())), sorted(["fonts", names[0]]))
        # F2's picture is the world alone: its 576 by 288 units at the window's scale.
        self.assertEqual(read_png(self.disk(names[0])).size, (576, 288))
        self.assertEqual(len(self.errors()), 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
