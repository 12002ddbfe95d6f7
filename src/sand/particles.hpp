#pragma once

#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "rules/rules.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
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
    // Numbers from here on were added later: never reused or reordered, as files store them.
    Wood,
    Fire,
    Smoke,
    Ash,
    Oil,
    Methane,
    Gunpowder,
    Salt,
    SaltWater,
    Acid,
    Dirt,
    Mud,
    Seed,
    Plant,
    Snow,
    Cloner,
    Drain,
    COUNT
};

// A catalogue has room for materials numbered 0 to 254: the built-in ones above, and any that a
// catalogue of a caller's own adds after them. A cell's material is one byte wherever it is kept.
constexpr std::size_t material_capacity = 255;

// The first nine materials, the classic ones: a world of them alone steps as it always has.
constexpr std::size_t classic_material_count = 9;

// A set of materials, one bit each, room for the whole catalogue.
class MaterialSet {
public:
    constexpr MaterialSet() = default;
    constexpr explicit MaterialSet(MaterialID material) {
        const auto m = static_cast<unsigned>(material);
        words[m / 64] = std::uint64_t{1} << (m % 64);
    }
    constexpr bool contains(MaterialID material) const {
        const auto m = static_cast<unsigned>(material);
        return ((words[m / 64] >> (m % 64)) & 1u) != 0;
    }
    constexpr bool empty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    // The first 32 materials' bits, bit m for material m: what the step compares for a whole
    // ring of neighbours at once.
    constexpr std::uint32_t low_bits() const { return static_cast<std::uint32_t>(words[0]); }
    constexpr MaterialSet& operator|=(const MaterialSet& other) {
        for (std::size_t k = 0; k < words.size(); ++k) {
            words[k] |= other.words[k];
        }
        return *this;
    }
    constexpr MaterialSet operator|(const MaterialSet& other) const {
        MaterialSet both = *this;
        both |= other;
        return both;
    }
    constexpr bool operator==(const MaterialSet& other) const {
        return words[0] == other.words[0] && words[1] == other.words[1] &&
               words[2] == other.words[2] && words[3] == other.words[3];
    }
    constexpr bool operator!=(const MaterialSet& other) const { return !(*this == other); }

private:
    std::array<std::uint64_t, 4> words{};
};
static_assert(material_capacity <= 256, "a material set has 256 bits");
constexpr MaterialSet material_bit(MaterialID material) {
    return MaterialSet(material);
}
template <typename... Ids>
constexpr MaterialSet materials_of(Ids... ids) {
    return (material_bit(ids) | ...);
}
constexpr bool contains(const MaterialSet& set, MaterialID material) {
    return set.contains(material);
}

// How a material moves. COUNT sizes the tables and is never stored.
enum class BehaviorID : std::uint8_t { Solid, Powder, Liquid, Gas, COUNT };

struct Behavior {
    std::string identifier = "none";
    // Relative weight of each move over the 3 x 3 block around a particle, row by row from the
    // row above: entry i is the step ((i % 3) - 1, (i / 3) - 1), entry 4 is staying put.
    std::vector<std::uint8_t> movement_weights;
};

// How a material behaves under the natural rules where that differs from the classic ones.
// Every field's default is the classic rule, so that a row which leaves it out behaves the same
// under both, but for the heat that the natural rules let leave into the room.
struct NaturalConduct {
    // How readily heat passes through it, as a share of the classic exchange: between two
    // particles, and between a particle and the room, the lesser of their two shares passes.
    float conducts = 1.0f;
    // How much heat it holds for a degree, against the classic 1: what it takes or gives changes
    // its temperature by that over this. Water holds four times what rock does.
    float holds = 1.0f;
    // How many cells it flows sideways at most in one step where its way is open (liquids
    // downward, gases upward), stopping over the first cell it could fall into (for a gas, rise
    // into). 1 is the classic single cell.
    std::uint8_t spreads = 1;
    // The temperatures of its phase changes under the natural rules, where they differ from the
    // classic ones: the materials they lead to are the classic ones.
    std::optional<float> above_temp;
    std::optional<float> below_temp;
    // What the brush paints it at under the natural rules, where that differs from its
    // paint_temp; a temperature past a natural threshold is moved back within it, with a margin.
    std::optional<float> paint_temp;
    // Of the particles of it that burn out, the share that leave its burns_into (the ash of a
    // fire): the others leave burnt_otherwise. 1, every one, is the classic rule.
    float burnt_residue = 1.0f;
    MaterialID burnt_otherwise = MaterialID::Air;
    // What it does to the air over it (air/air_step.hpp): the pressure each particle of it adds
    // to its air cell for every step it burns (what burns fast and blasts), and the pressure
    // around it past which it shatters into `shatters_into` (glass into sand, ice into snow).
    float blast_pressure = 0.0f;
    std::optional<float> shatters_above;
    MaterialID shatters_into = MaterialID::Air;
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
    // How it differs under the natural rules.
    NaturalConduct natural{};
};

// What a particle's state byte means for its material.
enum class StateUse : std::uint8_t {
    None,     // always 0
    Burning,  // steps left to burn, 0 while it is not burning
    Life,     // steps left to live, from lifetime down to 1
    Cloned,   // 0 until it has taken a material, then that material's number plus 1
    Spark,    // a conductor's spark (see spark_stamp_bits), with its lit or switched-on bit
};

// What a material is for, as the material panel groups them.
enum class MaterialGroup : std::uint8_t {
    Solids,
    Powders,
    Liquids,
    Gases,
    Fire,
    Life,
    Tools,
    Electricity,
    COUNT
};
constexpr std::size_t material_group_count = static_cast<std::size_t>(MaterialGroup::COUNT);

// A material's colour as its record gives it. Every material is opaque.
struct RowColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// What a material does besides moving and changing phase: the traits that a constant row of the
// built-in catalogue can hold. Every column has a default that does nothing, so the classic
// materials leave it as it is.
struct MaterialConduct {
    StateUse state_use = StateUse::None;

    // Burning: above ignition_temp it catches by itself; touching anything aflame it catches with
    // catch_chance a step. It then burns for burn_steps steps at flame_temp or hotter, each step
    // putting gives_off into the air above it with give_off_chance, and ends as burns_into.
    bool burns = false;
    float ignition_temp = std::numeric_limits<float>::infinity();
    float catch_chance = 0.0f;
    std::uint8_t burn_steps = 0;
    float flame_temp = 0.0f;
    MaterialID burns_into = MaterialID::Air;
    MaterialID gives_off = MaterialID::Air;
    float give_off_chance = 0.0f;
    // Always aflame, as fire is: what burns catches from it.
    bool flame = false;

    // Ageing: a particle lives `lifetime` steps (0: for ever), then becomes ages_into.
    std::uint8_t lifetime = 0;
    MaterialID ages_into = MaterialID::Air;

    // The cloner: takes the first material that touches it, then fills the air around it with it,
    // each air cell with clone_chance a step.
    bool clones = false;
    float clone_chance = 0.0f;
    // The drain: swallows every particle that can move and touches it.
    bool drains = false;
    // Growth: touching one of `soil` and one of `water`, it becomes sprouts_into with
    // sprout_chance a step.
    MaterialSet soil;
    MaterialSet water;
    MaterialID sprouts_into = MaterialID::Air;
    float sprout_chance = 0.0f;

    // Growing upward, under the natural rules only. A particle without sap that touches one of
    // `drinks` drinks it with drink_chance a step (what it drinks becomes that material's
    // drunk_into) and then holds sap_per_drink units of sap, in its state above the steps left to
    // burn (see sap_shift). A unit a step climbs to a particle of its material above it that has
    // room for one; a particle with sap and none of its material above grows into the air above
    // it with grow_chance a step, the new particle taking the rest of the sap, unless one of
    // `drowned_by` lies above it. Whatever burns loses its sap.
    MaterialSet drinks;
    float drink_chance = 0.0f;
    std::uint8_t sap_per_drink = 0;
    float grow_chance = 0.0f;
    MaterialSet drowned_by;
    // A particle with sap whose particles of its material above have no room for it grows into
    // the air above beside it as the top grows, and then with branch_chance: a branch.
    float branch_chance = 0.0f;
    // What a particle of this material leaves when something drinks it.
    MaterialID drunk_into = MaterialID::Air;

    // Electricity (step/conduct.hpp). A conductor that shares a side with a sparked conductor,
    // or with a battery on the battery's beat, is sparked for spark_steps steps, then rests for
    // rest_steps (2 at least) before it can spark again: so a spark runs along a wire, a cell a
    // step, and never back. While sparked it warms by spark_heats degrees a step, brings what burns
    // beside it up to spark_temp degrees (0: leaves it be) and, where it glows, is drawn in
    // glow_color. A switch conducts only while on, and only sideways: a fresh spark from the
    // conductor above or below it turns it on or off.
    bool conductor = false;
    std::uint8_t spark_steps = 1;
    std::uint8_t rest_steps = 2;
    float spark_heats = 0.0f;
    float spark_temp = 0.0f;
    bool switches = false;
    bool glows = false;
    RowColor glow_color;
    // A battery: sparks the conductors it touches every sparks_every steps (0: not a battery).
    std::uint8_t sparks_every = 0;

    // Whether the step has anything of the above to do for it (see make_step_tables).
    constexpr bool active() const {
        return burns || flame || lifetime != 0 || clones || drains || sprout_chance > 0.0f ||
               grow_chance > 0.0f || conductor || sparks_every != 0;
    }
};

// A growing material's state: its steps left to burn in the low bits, its sap from this bit up.
// Burning and sap never meet: a particle that catches fire loses its sap.
constexpr unsigned sap_shift = 6;
constexpr std::uint8_t burn_state_mask = (1u << sap_shift) - 1;
constexpr unsigned largest_sap = 0xffu >> sap_shift;
constexpr bool keeps_sap(const MaterialConduct& conduct) {
    return conduct.grow_chance > 0.0f;
}
// A conductor's state: in its low bits the step it was sparked at (modulo spark_stamp_period),
// plus 1, or 0 when it is ready to spark; in its top bit, for a switch, whether it is on, and for
// any other conductor whether it is sparked now (what drawing reads: drawing never works out the
// step). spark_steps + rest_steps is at most largest_spark_cycle.
constexpr unsigned spark_stamp_bits = 7;
constexpr std::uint8_t spark_stamp_mask = (1u << spark_stamp_bits) - 1;
constexpr std::uint8_t spark_top_bit = 1u << spark_stamp_bits;
constexpr unsigned spark_stamp_period = spark_stamp_mask;
constexpr unsigned largest_spark_cycle = 60;

// The steps a particle of a material with these traits has left to burn, 0 while it does not burn.
constexpr unsigned burn_steps_left(const MaterialConduct& conduct, std::uint8_t state) {
    return keeps_sap(conduct) ? state & burn_state_mask : state;
}
// The units of sap it holds.
constexpr unsigned sap_of(const MaterialConduct& conduct, std::uint8_t state) {
    return keeps_sap(conduct) ? static_cast<unsigned>(state) >> sap_shift : 0;
}

// A material's traits: its conduct, and what the program tells of it.
struct MaterialTraits : MaterialConduct {
    // Its name on the command line and in scene files.
    std::string name;
    // A line on what it does.
    std::string description;
    MaterialGroup group = MaterialGroup::Solids;
};

// Material a, touching a material of set b, becomes a_becomes and the other b_becomes, with
// `chance` a step, while a's temperature lies within [min_temp, max_temp], under both rule sets
// or only under `only_under`. Only a particle of `a` looks for it, in its row's pass, so a
// material that is only ever a `b` pays nothing for the rows.
struct Reaction {
    MaterialID a{};
    MaterialSet b;
    MaterialID a_becomes{};
    MaterialID b_becomes{};
    float chance = 0.0f;
    float min_temp = -std::numeric_limits<float>::infinity();
    float max_temp = std::numeric_limits<float>::infinity();
    std::optional<Rules> only_under = std::nullopt;
};

// How many entries a table indexed by `Enum` has: one per enumerator, and for materials one for
// every number the catalogue has room for.
template <typename Enum>
struct TableSize {
    static constexpr std::size_t value = static_cast<std::size_t>(Enum::COUNT);
};
template <>
struct TableSize<MaterialID> {
    static constexpr std::size_t value = material_capacity;
};

// A fixed table with one entry per enumerator, indexed by the enumeration itself.
template <typename T, typename Enum>
class Table {
public:
    std::array<T, TableSize<Enum>::value> data{};

    T& operator[](Enum id) { return data[static_cast<std::size_t>(id)]; }
    const T& operator[](Enum id) const { return data[static_cast<std::size_t>(id)]; }
};

// The program's tables of the built-in behaviors and materials: written once at start-up by the
// register functions, read-only afterwards. A world reads its own catalogue; these hold the same
// values as the built-in one.
inline Table<Behavior, BehaviorID> behaviors;
inline Table<Material, MaterialID> materials;

// What the step asks of a cell, its material and whether it has moved in this step, in
// cell_code_bits + 1 bits: the material's code in the low cell_code_bits, the flag above them.
// Materials below the wide code have codes of their own; every later one, built in or not,
// shares the wide code, and the step reads such a cell from the grid rather than from its code
// (the slower way).
constexpr unsigned cell_code_bits = 6;
constexpr unsigned cell_state_moved_bit = cell_code_bits;
constexpr std::size_t cell_states = std::size_t{1} << (cell_code_bits + 1);
constexpr unsigned wide_code = (1u << cell_code_bits) - 1;
constexpr bool is_wide(MaterialID material) {
    return static_cast<unsigned>(material) >= wide_code;
}
// The state of a cell whose material is below the wide code.
constexpr unsigned cell_state(MaterialID material, bool moved) {
    return static_cast<unsigned>(material) | static_cast<unsigned>(moved) << cell_state_moved_bit;
}
// The state of a cell of any material.
constexpr unsigned cell_state_any(MaterialID material, bool moved) {
    const unsigned code = is_wide(material) ? wide_code : static_cast<unsigned>(material);
    return code | static_cast<unsigned>(moved) << cell_state_moved_bit;
}
constexpr MaterialID cell_state_material(unsigned state) {
    return static_cast<MaterialID>(state & ((1u << cell_state_moved_bit) - 1));
}
constexpr bool cell_state_moved(unsigned state) {
    return (state >> cell_state_moved_bit) != 0;
}

// The program's only random engine, seeded once from the random device before main runs.
inline Mt19937 gen = [] {
    std::random_device device;
    return Mt19937(device());
}();

// Fill behaviors and materials with the built-in catalogue's.
void register_material_behaviors();
void register_materials();

// What the natural rules' pass of the newer materials has done to a particle in this step (see
// Particle::pass_marks). Cleared as the natural step begins; the classic step never sets them.
enum PassMark : std::uint8_t {
    // The pass has run the particle: it does its part once a step, wherever it moves.
    pass_acted = 1u << 0,
    // The pass has changed it: it acts as what it has become from the next step on, and until
    // then its neighbours take it for what it was.
    pass_fresh = 1u << 1,
    // Changed, it had been aflame (fire, or burning).
    pass_was_aflame = 1u << 2,
};

// One grid cell. Trivially copyable: the grid stores it by value and the update works on copies.
struct Particle {
    MaterialID material;
    // What lasts from step to step for some materials; its material's state_use says what.
    std::uint8_t state = 0;
    // The PassMark bits of this step, moving with the particle; not kept in scenes or compared.
    std::uint8_t pass_marks = 0;
    float temp;
    sf::Color color = sf::Color(0, 0, 0, 255);
    bool moved = false;
    // Under the natural rules, the particle's velocity in sixteenths of a cell a step (positive x
    // rightward, positive y downward); 0 for a particle at rest and under the classic rules.
    std::int8_t velocity_x = 0;
    std::int8_t velocity_y = 0;
};
static_assert(sizeof(Particle) == 16, "a particle fits in 16 bytes");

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
// The same shade of `material`, drawn from `engine`: what random_color gives for a material of
// the program's tables, for a material of any catalogue.
sf::Color material_color(const Material& material, Mt19937& engine);
