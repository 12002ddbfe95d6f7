"""A minute of the real program at full speed, painting every palette material in turn and erasing
it again: its resident memory must not creep, and it must still end with status 0."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import (DEFAULT, ProgramTestCase, PALETTE, cell_pixel, clear_of_text, is_red, is_rock,  # noqa: E402
                     is_sand, is_steam, is_water, palette_selected, wait_for)


RUN_SECONDS = 60.0
FIRST_READING_SECONDS = 5.0
GROWTH_LIMIT = 0.10

# The palette's materials in order, each with the look of its cells.
MATERIALS = [("sand", is_sand), ("rock", is_rock), ("water", is_water), ("steam", is_steam)]
# Brush centres, as picture pixels over cells (25, 16), (32, 16) and (39, 16). At the largest
# brush, 51 cells wide, each covers every row and most columns, so painting always finds air
# where the previous erase has just cleared it.
CENTRES = [(229, 148), (292, 148), (355, 148)]
HALF = 25


def covered_columns(centre_column):
    return max(centre_column - HALF, 0), min(centre_column + HALF, 63)


class SoakTest(ProgramTestCase):
    def shot(self):
        return self.app.screenshot()

    def cells(self, columns):
        first, last = columns
        return [(x, y) for x in range(first, last + 1) for y in range(32) if clear_of_text((x, y))]

    def all_cells(self, cells, predicate):
        shot = self.shot()
        return all(predicate(shot(*cell_pixel(*cell))) for cell in cells)

    def test_a_minute_of_painting_and_erasing_keeps_memory_level(self):
        app = self.app
        start = time.monotonic()

        # The largest brush, so one stroke covers most of the grid.
        app.point_at(*CENTRES[1])
        app.xdotool("click", "--repeat", "50", "--delay", "0", "4")
        # A brush at cell (32, 16) spanning columns 7 to 57: its frame's left band is at x 61.
        wait_for("the largest brush", lambda: is_red(self.shot()(61, 100))
                 and not is_red(self.shot()(60, 100)))

        early_kib = None
        cycles = 0
        while time.monotonic() - start < RUN_SECONDS:
            index = cycles % len(MATERIALS)
            name, looks_like = MATERIALS[index]
            centre = CENTRES[cycles % len(CENTRES)]
            first, last = covered_columns(centre[0] // DEFAULT.pitch)
            # Particles move one cell a step, so while the erase goes on the cells one column in
            # from the brush's inner edges stay clear.
            inner = self.cells((first + 1 if first > 0 else 0, last - 1 if last < 63 else 63))

            app.point_at(*PALETTE[index])
            app.xdotool("click", "--delay", "0", "1")
            wait_for(f"{name} selected", lambda: palette_selected(self.shot(), index))

            # Erase, then paint over the cleared cells: the left button goes down before the
            # right one comes up, so no step runs between the two and only fresh paint can show
            # in the inner cells.
            app.point_at(*centre)
            app.xdotool("mousedown", "3")
            try:
                wait_for("the brush's cells erased",
                         lambda: self.all_cells(inner, lambda colour: colour == (0, 0, 0)))
                app.xdotool("mousedown", "1")
            finally:
                app.xdotool("mouseup", "3")
            try:
                wait_for(f"{name} painted", lambda: not self.all_cells(
                    inner, lambda colour: not looks_like(colour)))
            finally:
                app.xdotool("mouseup", "1")

            cycles += 1
            if early_kib is None and time.monotonic() - start >= FIRST_READING_SECONDS:
                early_kib = app.rss_kib()
        end_kib = app.rss_kib()

        growth = (end_kib - early_kib) / early_kib
        print(f"\nVmRSS after {FIRST_READING_SECONDS:.0f} s: {early_kib} KiB; after "
              f"{time.monotonic() - start:.0f} s: {end_kib} KiB ({growth:+.1%}); "
              f"{cycles} cycles of select, paint and erase", flush=True)
        self.assertLessEqual(abs(growth), GROWTH_LIMIT)

        app.send_close_request()
        self.assertEqual(app.wait_exit(), 0, app.error_output())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
