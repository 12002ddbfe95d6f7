#pragma once

#include "air/air_step.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/move_draw.hpp"
#include "sand/particles.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// What the step reads of a catalogue, worked out once from it: one small entry a material, so that
// a visit looks up that entry instead of testing the catalogue's fields one by one. A value, made
// by make_step_tables and never changed: every world of one catalogue steps under the same tables.

// The classic rules' entry of a material.
struct StepMaterial {
    // The phase change can apply only outside [changes_below, changes_above]: each bound is the
    // threshold, or an infinity where the threshold's new material is the material itself.
    float changes_above = std::numeric_limits<float>::infinity();
    float changes_below = -std::numeric_limits<float>::infinity();
    // What it becomes past each threshold.
    MaterialID above_into{};
    MaterialID below_into{};
    // For a neighbour in cell state s (see cell_state), entry s is 1 when it is open to this
    // material: when it has not moved in this step and this material is strictly denser than
    // what it holds, so that the particle may enter its cell. Two cache lines for each material.
    // The wide code's entries are 0: a cell of a wide material is looked at in the grid.
    alignas(64) std::array<std::uint8_t, cell_states> open_states{};
    BehaviorID behavior{};
    // Bit k set when the behavior gives neighbour k a weight. An open set is looked up in the
    // move draws with the other bits cleared: the draw is the same, and the entries a behavior
    // uses stay few enough to remain in the cache (a liquid's 32 of 256).
    std::uint8_t weighted = 0;
    // Burns, ages, reacts, grows, clones or drains: its row's pass before the visits does that.
    bool active = false;
    float density = 0.0f;
};

// The natural rules' entry of a material, from its classic entry and its natural column.
struct alignas(32) NaturalMaterial {
    // The share of a temperature difference that passes to or from a neighbour in a step, before
    // the lesser of the two is taken: the heat share times the material's `conducts`.
    float conducts = 0.0f;
    // 1 over `holds`.
    float per_heat = 1.0f;
    // As StepMaterial's, with the natural thresholds.
    float changes_above = std::numeric_limits<float>::infinity();
    float changes_below = -std::numeric_limits<float>::infinity();
    MaterialID above_into{};
    MaterialID below_into{};
    // The brush's temperature for it: its paint temperature, or, where that would change it at
    // once under the natural thresholds, the threshold with a margin (steam: 110 degrees).
    float paint_temp = 20.0f;
    std::uint8_t spreads = 1;
    // The row it falls into, +1 (below) for what moves down, -1 for what moves up, 0 for what
    // does neither: the side where its sideways flow stops over an open cell.
    std::int8_t falls = 0;
};

// What each material does besides moving and changing phase, mechanism by mechanism (see
// step/mechanisms.hpp).
namespace step {
struct MechanismTable;
}

struct StepTables {
    // How many materials the catalogue holds.
    std::size_t count = 0;
    Table<StepMaterial, MaterialID> materials;
    Table<NaturalMaterial, MaterialID> natural;
    MoveDraws move_draws;
    std::shared_ptr<const step::MechanismTable> mechanisms;
    // What a cloner takes (anything but air, a cloner or a drain), and what a drain swallows
    // (anything that moves).
    MaterialSet clonable;
    MaterialSet movable;
    // What is aflame by itself (fire), and what burns, aflame while it does.
    MaterialSet flame;
    MaterialSet burning;
    // The bits of a particle's state that count its steps left to burn, 0 for what does not burn
    // (see burn_steps_left): a particle burns while its state has one of them set.
    Table<std::uint8_t, MaterialID> burn_state_masks;
    // The active materials in the catalogue's order, the order of the row's pass, and each
    // material's place in that list (active_materials.size() for one that is not active).
    std::vector<MaterialID> active_materials;
    Table<std::uint8_t, MaterialID> active_slots;
    // Whether a phase change can make a wide material out of one that is not: then a world
    // without any wide material may come to hold one in the middle of a row.
    bool wide_by_phase_change = false;
    // What each material is to the air, under the natural rules.
    AirTable air;
};

StepTables make_step_tables(const Catalogue& catalogue);
namespace step {
std::shared_ptr<const MechanismTable> make_mechanism_table(const Catalogue& catalogue);
}
// The tables of `catalogue`: for the built-in one, the tables made once for every world; for any
// other, made now.
std::shared_ptr<const StepTables> step_tables_for(
    const std::shared_ptr<const Catalogue>& catalogue);
