#pragma once

#include <cstddef>

// What a world counts of its cells, kept up to date by every change the grid makes to itself, so
// that no frame has to count every cell: how many hold anything but air, how many of them do
// anything besides moving and changing phase (a world without any skips that pass), and how many
// are of a wide material (a world without any sweeps its rows without asking). Only a write from
// outside (a test's, through the probe) leaves them to be counted again.
struct CellCounts {
    std::size_t particles = 0;
    std::size_t active = 0;
    std::size_t wide = 0;
    bool known = false;
};
