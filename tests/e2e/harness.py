"""Drives the real Siltbox window under a private Xvfb: real input through xdotool, pixels read
back from the X server, and close requests sent the way a window manager sends them."""

import os
import re
import shutil
import sys
import subprocess
import tempfile
import time
import unittest

from Xlib import X, display as xdisplay, protocol
from Xlib.ext import composite

SCREEN = (1920, 1080)


class Timeout(AssertionError):
    pass


def wait_steady(what, probe, frames, times=3, deadline=20.0, cpu=0.02):
    """Polls probe() until it returns a truthy value on `times` reads in a row, each after the
    program's frame loop has done `cpu` seconds more of work (`frames`, a Siltbox, is waited on):
    a state that one frame alone could show, or one read of a frame on its way to the screen,
    does not pass. Returns the last value."""
    end = time.monotonic() + deadline
    last = None
    run = 0
    while time.monotonic() < end:
        last = probe()
        run = run + 1 if last else 0
        if run >= times:
            return last
        if last:
            frames.wait_frames(cpu, deadline=max(0.1, end - time.monotonic()))
        else:
            time.sleep(0.05)
    raise Timeout(f"timed out waiting for {what} on {times} frames in a row (last: {last!r})")


def wait_for(what, probe, deadline=20.0, interval=0.05):
    """Polls probe() until it returns a truthy value, or fails naming what was awaited."""
    end = time.monotonic() + deadline
    last = None
    while time.monotonic() < end:
        last = probe()
        if last:
            return last
        time.sleep(interval)
    raise Timeout(f"timed out waiting for {what} (last: {last!r})")


class Xvfb:
    def __init__(self, size=SCREEN):
        read_fd, write_fd = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=self.log, stderr=self.log)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        # A user's data folder of the run's own, where the player's program has started before
        # (its first start's hint already seen), so that nothing of a test lands in the real one
        # and no hint covers what a test reads.
        self.data = tempfile.mkdtemp(prefix="siltbox-data-")
        os.makedirs(os.path.join(self.data, "siltbox"))
        open(os.path.join(self.data, "siltbox", "hint-seen"), "w").close()
        self.env = dict(os.environ, DISPLAY=self.name, XDG_DATA_HOME=self.data)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.data, ignore_errors=True)


class Siltbox:
    """One run of the program, started from the repository root."""

    def __init__(self, binary, xvfb, cwd, args=(), title="Siltbox", pattern=None):
        self.xvfb = xvfb
        # xdotool takes a POSIX extended expression, where only these characters are special. It
        # matches the title's Latin-1 fallback (WM_NAME), so a title beyond ASCII wants its own
        # `pattern`.
        self.title_pattern = pattern or (
            "^" + re.sub(r"([.\[\](){}*+?|^$\\])", r"\\\1", title) + "$")
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([binary, *args], cwd=cwd, env=xvfb.env,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.dpy = xdisplay.Display(xvfb.name)
        self.redirected = False
        # Whether the last frame point_at() saw had the pointer over the grid (True) or off it
        # (False), as long as the pointer has not moved since: None when unknown.
        self.pointer_kind = None
        self.wid = int(wait_for("the Siltbox window", self._find_window).split()[0])
        self.window = self.dpy.create_resource_object("window", self.wid)
        # Without a window manager nothing keeps a new window on screen; put it at the corner so
        # every pixel can be read back, even after it grows.
        self.xdotool("windowmove", "--sync", str(self.wid), "0", "0")
        self.xdotool("windowfocus", "--sync", str(self.wid))
        # The first frames must be on screen before anything is read back.
        wait_for("the window to be mapped",
                 lambda: self.window.get_attributes().map_state == X.IsViewable)

    def _find_window(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"program exited early with {self.proc.returncode}: "
                                 f"{self.error_output()}")
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", self.title_pattern],
                             env=self.xvfb.env, capture_output=True, text=True)
        return out.stdout.strip()

    def xdotool(self, *args):
        # A move of the pointer or of the window's edges can change what lies under the pointer.
        if {"mousemove", "windowsize", "windowmove"} & set(args):
            self.pointer_kind = None
        subprocess.run(["xdotool", *args], env=self.xvfb.env, check=True,
                       capture_output=True)

    def title(self):
        return self.window.get_wm_name()

    def size(self):
        geometry = self.window.get_geometry()
        return geometry.width, geometry.height

    def screenshot(self):
        """The window's pixels as a function (x, y) -> (r, g, b)."""
        width, height = self.size()
        # Read from the root window: the GL window's own visual may not allow GetImage.
        root = self.dpy.screen().root
        origin = self.window.translate_coords(root, 0, 0)
        image = root.get_image(-origin.x, -origin.y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = len(data) // height

        def pixel(x, y):
            offset = y * stride + x * 4  # 24-bit visuals store BGRX
            return data[offset + 2], data[offset + 1], data[offset]

        pixel.size = (width, height)
        return pixel

    def contents(self, left=0, top=0, width=None, height=None):
        """The window's own pixels in the box from (left, top), as a function of window
        coordinates (x, y) -> (r, g, b). Unlike screenshot() this works wherever the window lies,
        off the screen or larger than it: the pixels come from the pixmap that the server keeps
        for a window redirected through the Composite extension."""
        if not self.redirected:
            self.window.composite_redirect_window(composite.RedirectAutomatic)
            self.redirected = True
        geometry = self.window.get_geometry()
        width = geometry.width - left if width is None else width
        height = geometry.height - top if height is None else height
        # A resize replaces the pixmap, so it is named afresh for every read.
        pixmap = self.window.composite_name_window_pixmap()
        try:
            image = pixmap.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        finally:
            pixmap.free()
        data = image.data
        stride = len(data) // height

        def pixel(x, y):
            offset = (y - top) * stride + (x - left) * 4
            return data[offset + 2], data[offset + 1], data[offset]

        pixel.size = (width, height)
        # The raw rows, for comparing two reads of the same box whole.
        pixel.data = data
        return pixel

    def move_window(self, x, y):
        """Places the window's top-left corner at (x, y) on the root, anywhere in X's 16-bit
        range: far beyond the screen's edges if asked."""
        self.pointer_kind = None
        self.window.configure(x=x, y=y)
        self.dpy.sync()
        wait_for(f"the window at {x}, {y}", lambda: self.position() == (x, y))

    def position(self):
        geometry = self.window.get_geometry()
        return geometry.x, geometry.y

    def cpu_seconds(self):
        """CPU time used so far by the program's main thread, the one that runs the frame loop."""
        if self.proc.poll() is not None:
            raise AssertionError(f"program exited with {self.proc.returncode}: "
                                 f"{self.error_output()}")
        pid = self.proc.pid
        with open(f"/proc/{pid}/task/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        # utime and stime, fields 14 and 15 of the line, counted after the command name.
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_frames(self, cpu=0.2, deadline=30.0):
        """Waits until the frame loop has done `cpu` seconds of work more: hundreds of passes at
        the sizes the tests use. For states that no pixel can show, like a 1 by 1 window."""
        start = self.cpu_seconds()
        wait_for(f"{cpu} s more of the frame loop",
                 lambda: self.cpu_seconds() - start >= cpu, deadline)

    def rss_kib(self):
        """The program's resident memory in KiB, as /proc reports it."""
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError("no VmRSS line for the program")

    def point_at(self, x, y, shot=None, scale=1, origin=(0, 0)):
        """Moves the pointer to window pixel (x, y) and waits until a frame has drawn with it;
        the picture lies in the window at `scale` times its size from `origin`, as in the 640 by
        360 window unless told. A frame samples the pointer once, at its start, and a click
        handled in that frame uses that sample, so a click sent straight after a move could land
        where the pointer was before. A frame with the pointer over a grid cell shows the cell
        text, and one with it elsewhere shows none: the move is settled when that text agrees,
        provided the pointer changes between the two kinds of place. So unless the last frame
        seen, since the pointer last moved, had it at a place of the other kind, it goes to one
        first. No button may be held meanwhile."""
        shot = shot or self.screenshot
        # The picture's position under window pixel (x, y).
        px, py = (x - origin[0]) / scale, (y - origin[1]) / scale
        over_grid = 0 <= px < WORLD_AREA[0] and 0 <= py < WORLD_AREA[1]
        if self.pointer_kind is None or self.pointer_kind == over_grid:
            # Off the grid below the palette bar, or over the middle of the grid.
            other = (620, 340) if over_grid else (300, 150)
            self._settle(origin[0] + scale * other[0], origin[1] + scale * other[1],
                         not over_grid, shot, scale, origin)
        self._settle(x, y, over_grid, shot, scale, origin)

    def _settle(self, x, y, over_grid, shot, scale, origin):
        self.move_pointer(round(x), round(y))
        wait_for(f"a frame with the pointer at {x}, {y}",
                 lambda: cell_text_shown(shot(), scale, origin) == over_grid)
        self.pointer_kind = over_grid

    def click_at(self, x, y, button="1"):
        """A click at window pixel (x, y) of the 640 by 360 window, handled by a frame that
        sampled the pointer there."""
        self.point_at(x, y)
        self.xdotool("click", button)

    def pick(self, index):
        """Selects palette square `index` with a click, and waits until it shows selected: the
        pointer must not move on before the click is handled, which reads the pointer's sample."""
        self.click_at(*PALETTE[index])
        wait_for(f"palette square {index} selected",
                 lambda: palette_selected(self.screenshot(), index))

    def move_pointer(self, x, y):
        """Moves the pointer and returns at once: a frame may not have seen it yet."""
        self.xdotool("mousemove", "--window", str(self.wid), str(x), str(y))

    def send_close_request(self):
        """What a window manager sends when the title bar's close button is clicked."""
        protocols = self.dpy.intern_atom("WM_PROTOCOLS")
        delete = self.dpy.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=self.window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(event, event_mask=X.NoEventMask)
        self.dpy.flush()

    def wait_exit(self, deadline=20.0):
        wait_for("the program to exit", lambda: self.proc.poll() is not None, deadline)
        return self.proc.returncode

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.dpy.close()
        self.stderr.close()


# ---- Reading the picture -------------------------------------------------------------------
# A world of COLS by ROWS cells fills the picture's world area from its top-left corner on the
# largest whole pitch that fits; a cell is a square one unit narrower than the pitch, with a gap
# of one unit after it, until the pitch is too small to spare it. The picture is shown at `scale`
# times its size from the window pixel `origin`.
WORLD_AREA = (576, 288)
DEFAULT_WORLD = (64, 32)


class Geometry:
    """Where a world's cells lie in the picture, written out from the rule above."""

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.pitch = max(1, min(WORLD_AREA[0] // columns, WORLD_AREA[1] // rows))
        self.cell_px = self.pitch - 1 if self.pitch >= 3 else self.pitch
        self.extent = (columns * self.pitch, rows * self.pitch)

    def inside(self, x, y):
        """A picture position in the middle of cell (x, y)'s square."""
        return self.pitch * x + self.cell_px // 2, self.pitch * y + self.cell_px // 2

    def cell_at(self, px, py):
        """The cell under a picture position, for positions on the grid."""
        return px // self.pitch, py // self.pitch

    def brush_block(self, size, px, py):
        """The cells a brush of this size covers with the pointer at picture (px, py)."""
        if px < 0 or py < 0 or px > self.extent[0] or py > self.extent[1]:
            return set()
        cx, cy = self.cell_at(px, py)
        half = size // 2
        return {(x, y) for x in range(max(cx - half, 0), min(cx + half, self.columns - 1) + 1)
                for y in range(max(cy - half, 0), min(cy + half, self.rows - 1) + 1)}


DEFAULT = Geometry(*DEFAULT_WORLD)


# The program under test: the first argument of a test file, else the test command's build.
BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/test/siltbox")
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run_without_display(cwd, *args, timeout=120):
    """One run of the program from `cwd` with DISPLAY unset, as runs without a window go."""
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    return subprocess.run([BINARY, *args], cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=timeout)


class ProgramTestCase(unittest.TestCase):
    """Every test gets a display and a freshly started program of its own."""

    # Command-line arguments for the program; none by default.
    args = ()

    def setUp(self):
        self.xvfb = Xvfb()
        self.app = Siltbox(BINARY, self.xvfb, ROOT, self.args)

    def tearDown(self):
        self.app.close()
        self.xvfb.close()


class FolderTestCase(unittest.TestCase):
    """Every test gets a display and a folder of its own, with the font linked in, to run the
    program from; a test starts the program itself (into `self.app`) when it wants a window."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        os.symlink(os.path.join(ROOT, "fonts"), os.path.join(self.dir, "fonts"))
        self.xvfb = Xvfb()
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        self.xvfb.close()
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def command_line(self, *args):
        result = run_without_display(self.dir, *args, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)

    def steps_of(self, name):
        """The step count that `--info` reads from a scene file of the folder."""
        result = run_without_display(self.dir, "--info", name, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return int(re.search(r"^steps: (\d+)$", result.stdout, re.M).group(1))

    def save(self, name):
        """Ctrl+S in the window, whose open scene is `name`: waits until the file has been
        written anew, and returns its step count, what the program held when it took the key."""
        path = self.path(name)

        def written():
            try:
                stat = os.stat(path)
            except FileNotFoundError:
                return None
            return stat.st_ino, stat.st_mtime_ns, stat.st_size

        before = written()
        self.app.xdotool("key", "ctrl+s")
        wait_for(f"{name} saved", lambda: written() not in (None, before))
        return self.steps_of(name)


def cell_pixel(x, y, scale=1, origin=(0, 0), geometry=DEFAULT):
    px, py = geometry.inside(x, y)
    return origin[0] + scale * px, origin[1] + scale * py


def cells_where(shot, predicate, scale=1, origin=(0, 0), geometry=DEFAULT):
    return {(x, y) for x in range(geometry.columns) for y in range(geometry.rows)
            if predicate(shot(*cell_pixel(x, y, scale, origin, geometry)))}


def is_sand(color):
    r, g, b = color
    return r >= 230 and g >= 230 and b <= 25


def is_rock(color):
    return all(123 <= channel <= 133 for channel in color)


def is_water(color):
    r, g, b = color
    return r <= 15 and 113 <= g <= 143 and b >= 240


def is_steam(color):
    return all(195 <= channel <= 205 for channel in color)


def is_red(color):
    return color == (255, 0, 0)


def is_white(color):
    return color == (255, 255, 255)


def has_text(shot, left, top, right, bottom):
    """True when some pixel of the box is bright: overlay text drawn over black cells."""
    return any(sum(shot(x, y)) > 384 for x in range(left, right) for y in range(top, bottom))


def cell_text_shown(shot, scale=1, origin=(0, 0)):
    """The cell text at (450, 288), below the grid, shows only while the pointer is over a cell."""
    left, top, right, bottom = (origin[i % 2] + scale * edge
                                for i, edge in enumerate((450, 290, 520, 340)))
    return has_text(shot, left, top, right, bottom)


def block(columns, rows):
    return {(x, y) for x in columns for y in rows}


# The palette's squares in the 640 by 360 window, in order: sand, rock, water, steam. A selected
# square gets a white band 3 pixels wide just outside it, so x 598 is white beside it.
PALETTE = [(615, 120), (615, 160), (615, 200), (615, 240)]


def palette_selected(shot, index):
    return is_white(shot(598, PALETTE[index][1]))


# The general text from (15, 268) lies over the grid's bottom rows at the left.
def clear_of_text(cell):
    x, y = cell
    return y < 29 or x >= 26
