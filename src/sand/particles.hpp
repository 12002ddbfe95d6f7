#pragma once

#include "sand/mt19937.hpp"

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// What a cell can hold. COUNT sizes the tables and is never stored in a cell.
enum class MaterialID : std::uint8_t {
    Air,
    Rock,
    Lava,
    Sand,
    MoltenGlass,
    Glass,
    Water,
    Ice,
    Steam,
    COUNT
};

// How a material moves. COUNT sizes the tables and is never stored.
enum class BehaviorID : std::uint8_t { Solid, Powder, Liquid, Gas, COUNT };

struct Behavior {
    std::string identifier = "none";
    // Relative weight of each move over the 3 x 3 block around a particle, row by row from the
    // row above: entry i is the step ((i % 3) - 1, (i / 3) - 1), entry 4 is staying put.
    std::vector<std::uint8_t> movement_weights;
};

struct Material {
    BehaviorID behavior{};
    std::string identifier = "none";
    float density = 0.0f;
    // A threshold whose new material is the material itself never applies.
    float state_change_high_temp = 0.0f;
    MaterialID state_change_high_new{};
    float state_change_low_temp = 0.0f;
    MaterialID state_change_low_new{};
    sf::Color base_color = sf::Color(0, 0, 0, 255);
    std::int32_t color_offset = 0;
    // What the brush paints it at: lava, ice and molten glass painted at room temperature would
    // turn into rock, water and glass in their first step.
    float paint_temp = 20.0f;
};

// A fixed table with one entry per enumerator, indexed by the enumeration itself.
template <typename T, typename Enum>
class Table {
public:
    std::array<T, static_cast<std::size_t>(Enum::COUNT)> data{};

    T& operator[](Enum id) { return data[static_cast<std::size_t>(id)]; }
};

// The catalogue: written once at start-up by the two register functions, read-only afterwards.
inline Table<Behavior, BehaviorID> behaviors;
inline Table<Material, MaterialID> materials;

// What the step asks of a cell, its material and whether it has moved in this step, in five bits:
// the material in the low four, the flag above them.
constexpr std::size_t cell_states = 32;
static_assert(static_cast<std::size_t>(MaterialID::COUNT) <= 16, "a material fits in four bits");
constexpr unsigned cell_state(MaterialID material, bool moved) {
    return static_cast<unsigned>(material) | static_cast<unsigned>(moved) << 4;
}

// What the step reads of the catalogue, worked out once from it by derive_step_tables, so that a
// visit looks up one small entry instead of testing the catalogue's fields one by one.
struct StepMaterial {
    // The phase change can apply only outside [changes_below, changes_above]: each bound is the
    // threshold, or an infinity where the threshold's new material is the material itself.
    float changes_above = std::numeric_limits<float>::infinity();
    float changes_below = -std::numeric_limits<float>::infinity();
    // For two neighbours in cell states a and b (see cell_state), entry [a + 32 b] has bit 0 set
    // when the first is open to this material and bit 1 when the second is: open when it has not
    // moved in this step and this material is strictly denser than what it holds, so that the
    // particle may enter its cell. Neighbours come in pairs whose states lie side by side, so one
    // look-up serves two of them.
    std::array<std::uint8_t, cell_states * cell_states> open_pairs{};
    BehaviorID behavior{};
};
inline Table<StepMaterial, MaterialID> step_materials;

// The program's only random engine, seeded once from the random device before main runs.
inline Mt19937 gen = [] {
    std::random_device device;
    return Mt19937(device());
}();

void register_material_behaviors();
void register_materials();
// Work out step_materials from materials, and move_draws (sand/move_draw.hpp) from behaviors. Each
// register function derives what it has just written; whoever changes the catalogue afterwards
// calls derive_step_tables, which does both.
void derive_step_materials();
void derive_step_tables();

// One grid cell. Trivially copyable: the grid stores it by value and the update works on copies.
struct Particle {
    MaterialID material;
    float temp;
    sf::Color color = sf::Color(0, 0, 0, 255);
    bool moved = false;
};

// The answer to a question about the cell under a pixel position.
struct ParticleInformation {
    bool valid_particle = false;
    std::string material_name;
    std::string behavior_name;
    float temp = 0.0f;
};

// A new particle's own shade: each of red, green and blue drawn independently within the
// material's colour_offset of its base colour, clamped to 0 ... 255. Three draws from gen.
sf::Color random_color(MaterialID material);
