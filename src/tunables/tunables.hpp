#pragma once

// Every number that decides how the world behaves or how big it may be, in one place. The step,
// the scene loader's checks, the drawing and the command line read them from here; a value that
// appears in two of them is written only once. Compiled in: the step folds them into its code.
struct Tunables {
    // Heat exchange: the share of each temperature difference a particle takes from each of its
    // neighbours in a step. Air neither gives nor takes heat.
    float heat_share = 0.1f;
    // The range heat exchange keeps every temperature within, in degrees Celsius.
    float coldest = -273.0f;
    float hottest = 5000.0f;
    // How far a phase change pushes a temperature past the threshold it crossed, so that a
    // particle that has just changed does not change straight back. A particle can sit this far
    // outside [coldest, hottest] until its next heat exchange.
    float phase_push = 5.0f;
    // The temperature of a new world's air and of the air the brush or a mechanism leaves.
    float room_temperature = 20.0f;
    // Under the natural rules, how far past a threshold the brush paints a material whose paint
    // temperature lies beyond it, so that it stays what it was painted as: steam, which condenses
    // below 100 degrees there, is painted at 110.
    float natural_paint_margin = 10.0f;

    // A new world's size when none is asked for, in cells.
    int default_columns = 64;
    int default_rows = 32;
    // The area of the picture the world fills, whatever its size, in picture units. The largest
    // world has one unit a cell.
    int world_area_width = 576;
    int world_area_height = 288;
    int largest_columns = world_area_width;
    int largest_rows = world_area_height;

    // The logical picture the window shows, letterboxed, in picture units.
    int picture_width = 640;
    int picture_height = 360;

    // The lowest and highest temperature a step can leave in a cell: a scene holding anything
    // outside them was not written by a step.
    constexpr float lowest_kept_temperature() const { return coldest - phase_push; }
    constexpr float highest_kept_temperature() const { return hottest + phase_push; }
};

inline constexpr Tunables tunables{};
