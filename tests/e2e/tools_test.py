"""The tools in the real window: a box built with Ctrl and the rectangle, filled with Ctrl+Shift,
a fuse drawn with Shift and the line, lit with ignite from the material panel, saved with Ctrl+S
to the very file the command line's --rect, --fill, --line and --ignite write, then undone step by
step; and the player's program, with its sand, its round brush and its bar of the last materials
chosen."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BINARY, FolderTestCase, PALETTE, Siltbox, block, cell_pixel,  # noqa: E402
                     cells_where, has_text, is_red, is_rock, is_water, palette_selected,
                     wait_for)

BLACK = (0, 0, 0)
# The status line over the top of the picture.
STATUS_BOX = (8, 4, 300, 22)
SALT_COLOUR = (255, 235, 200)
SAND_COLOUR = (255, 255, 0)
# The material panel's grey frame, along its top edge.
PANEL_EDGE = (160, 160, 160)


def is_black(colour):
    return colour == BLACK


class ToolsTest(FolderTestCase):
    def shot(self):
        return self.app.screenshot()

    def colour(self, cell):
        return self.shot()(*cell_pixel(*cell))

    def pick(self, index):
        self.app.pick(index)

    def panel_open(self):
        return self.shot()(300, 16) == PANEL_EDGE

    def choose(self, name):
        """Chooses from the material panel by typing the name and Enter."""
        self.app.xdotool("key", "Tab")
        wait_for("the panel", self.panel_open)
        self.app.xdotool("type", "--delay", "20", name)
        self.app.xdotool("key", "Return")
        wait_for("the panel gone", lambda: not self.panel_open())

    def drag(self, modifiers, start, end):
        """Holds `modifiers`, presses on cell `start`, drags to cell `end` and lets go, each move
        once the preview shows it. The keys stay down until the release has been drawn."""
        app = self.app
        app.point_at(*cell_pixel(*start))
        before_start, before_end = self.colour(start), self.colour(end)
        app.xdotool("keydown", modifiers)
        app.xdotool("mousedown", "1")
        wait_for(f"the preview on {start}", lambda: self.colour(start) != before_start)
        app.move_pointer(*cell_pixel(*end))
        wait_for(f"the preview on {end}", lambda: self.colour(end) != before_end)
        app.xdotool("mouseup", "1")
        return lambda: app.xdotool("keyup", modifiers)

    def test_a_box_a_fill_a_fuse_and_its_light_as_the_command_line_makes_them(self):
        app = self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--seed", "5", "--paused",
                                                               "t.silt"], "Siltbox - t.silt")
        # The box: a rectangle of rock, then one of air inside it (the picker on an empty cell
        # selects air).
        self.pick(1)
        let_go = self.drag("ctrl", (10, 8), (30, 20))
        wait_for("the rock rectangle",
                 lambda: block(range(10, 31), range(8, 21)) <= cells_where(self.shot(), is_rock))
        let_go()
        app.point_at(*cell_pixel(50, 5))
        app.xdotool("click", "2")
        # Handled before the pointer moves on: air picked, no square is selected.
        wait_for("air picked", lambda: not any(palette_selected(self.shot(), i)
                                               for i in range(len(PALETTE))))
        let_go = self.drag("ctrl", (11, 9), (29, 19))
        wait_for("the box's inside emptied",
                 lambda: not block(range(11, 30), range(9, 20)) & cells_where(self.shot(), is_rock))
        let_go()
        walls = cells_where(self.shot(), is_rock)
        self.assertEqual(len(walls), 21 * 13 - 19 * 11)

        # Water into the box with Ctrl+Shift and a click: the region inside, and not a cell more.
        self.pick(2)
        app.point_at(*cell_pixel(15, 12))
        app.xdotool("keydown", "ctrl+shift")
        app.xdotool("click", "1")
        wait_for("the box full of water",
                 lambda: block(range(11, 30), range(9, 20)) <= cells_where(self.shot(), is_water))
        app.xdotool("keyup", "ctrl+shift")
        self.assertEqual(len(cells_where(self.shot(), is_water)), 19 * 11)

        # A fuse of gunpowder with Shift, a brush of 3 from (2, 2) to (60, 28), over the box.
        self.choose("gunpowder")
        app.point_at(*cell_pixel(2, 2))
        app.xdotool("click", "5")
        app.xdotool("click", "5")
        wait_for("the 3-wide outline", lambda: is_red(self.shot()(9 - 1, 2 * 9 + 4)) and
                 not is_red(self.shot()(0, 2 * 9 + 4)))
        let_go = self.drag("shift", (2, 2), (60, 28))
        wait_for("the fuse", lambda: not is_black(self.colour((2, 2))) and
                 not is_black(self.colour((60, 28))) and not is_black(self.colour((45, 21))))
        let_go()
        # Replace is off: the water in the box is all still there.
        self.assertEqual(len(cells_where(self.shot(), is_water)), 19 * 11)

        # Ignite from the tools group, and a click on the fuse's end.
        self.choose("ignite")
        wait_for("the amount in the status line", lambda: has_text(self.shot(), *STATUS_BOX))
        app.point_at(*cell_pixel(2, 2))
        app.xdotool("click", "1")
        app.wait_frames(0.2)
        app.move_pointer(620, 340)
        app.xdotool("key", "ctrl+s")
        wait_for("t.silt", lambda: os.path.exists(self.path("t.silt")))

        self.command_line("--seed", "5", "--rect", "rock:10,8,30,20", "--rect", "air:11,9,29,19",
                          "--fill", "water:15,12", "--line", "gunpowder:2,2,60,28,3",
                          "--ignite", "2,2,3", "--steps", "0", "--out", "c.silt")
        self.assertEqual(self.read("t.silt"), self.read("c.silt"))

        # The lit fuse burns once the world steps; then each tool comes back off with one undo:
        # the light, the fuse, the water, the box's inside and the rock.
        lit = self.shot()
        app.xdotool("key", "--delay", "20", *["f"] * 6)
        wait_for("the fuse burning", lambda: self.colour((2, 2)) != lit(*cell_pixel(2, 2)))
        # One undo a step: after four, the solid rock rectangle is all that is left.
        for _ in range(4):
            app.xdotool("key", "ctrl+z")
        wait_for("the rock rectangle alone",
                 lambda: cells_where(self.shot(), lambda c: not is_black(c)) -
                 {(x, y) for x in range(26) for y in range(29, 32)} ==
                 block(range(10, 31), range(8, 21)))
        app.xdotool("key", "ctrl+z")
        wait_for("the world empty again",
                 lambda: not cells_where(self.shot(), lambda c: not is_black(c)) - {
                     (x, y) for x in range(26) for y in range(29, 32)})

    def test_a_jump_of_the_pointer_paints_the_segment_except_in_the_plain_run(self):
        # The pointer jumps from one cell to a far one between two frames.
        for args, continuous in (([], False), (["--seed", "1"], True)):
            with self.subTest(args=args):
                app = self.app = Siltbox(BINARY, self.xvfb, self.dir, args, "Siltbox")
                app.xdotool("key", "space")
                wait_for("paused", lambda: has_text(self.shot(), 15, 270, 70, 284))
                self.pick(0)
                app.point_at(*cell_pixel(5, 5))
                app.xdotool("mousedown", "1")
                wait_for("the first stamp", lambda: not is_black(self.colour((5, 5))))
                app.move_pointer(*cell_pixel(55, 25))
                wait_for("the second stamp", lambda: not is_black(self.colour((55, 25))))
                app.xdotool("mouseup", "1")
                app.move_pointer(620, 340)
                app.wait_frames(0.1)
                painted = cells_where(self.shot(), lambda c: not is_black(c))
                # Halfway, on the line between the two cells.
                self.assertEqual((30, 15) in painted, continuous)
                if not continuous:
                    self.assertEqual(painted, block(range(3, 8), range(3, 8)) |
                                     block(range(53, 58), range(23, 28)))
                app.close()
                self.app = None

    def test_the_players_program_starts_with_sand_a_round_brush_and_the_last_four_materials(self):
        app = self.app = Siltbox(BINARY, self.xvfb, self.dir, ["--play", "--paused"], "Siltbox")
        shot = self.shot
        wait_for("sand selected", lambda: palette_selected(shot(), 0))
        # The round brush of 5 around cell (20, 10): the frame's side is there, its corner is not.
        app.point_at(*cell_pixel(20, 10))
        side = (18 * 9 - 1, 10 * 9 + 4)
        corner = (18 * 9 - 1, 8 * 9 - 1)
        wait_for("the round outline", lambda: is_red(shot()(*side)) and not is_red(shot()(*corner)))
        app.xdotool("key", "b")
        wait_for("the square outline", lambda: is_red(shot()(*corner)))
        # Salt, chosen from the panel, goes first on the bar; sand follows it.
        self.choose("salt")
        wait_for("salt first on the bar", lambda: shot()(*PALETTE[0]) == SALT_COLOUR and
                 shot()(*PALETTE[1]) == SAND_COLOUR and palette_selected(shot(), 0))
        # Ctrl+N clears what was painted; Ctrl+Z brings it back.
        app.point_at(*cell_pixel(20, 10))
        app.xdotool("mousedown", "1")
        wait_for("salt painted", lambda: self.colour((20, 10)) != BLACK)
        app.xdotool("mouseup", "1")
        app.move_pointer(620, 340)
        painted = wait_for("the painted cells",
                           lambda: cells_where(shot(), lambda c: not is_black(c)) & block(
                               range(15, 26), range(5, 16)))
        app.xdotool("key", "ctrl+n")
        wait_for("the world cleared", lambda: not cells_where(shot(), lambda c: not is_black(c)) &
                 block(range(15, 26), range(5, 16)))
        app.xdotool("key", "ctrl+z")
        wait_for("the world back", lambda: cells_where(shot(), lambda c: not is_black(c)) &
                 block(range(15, 26), range(5, 16)))
        self.assertTrue(painted)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
