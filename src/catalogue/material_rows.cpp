#include "sand/particles.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using M = MaterialID;
using B = BehaviorID;
using G = MaterialGroup;

// A default PhaseChange, used where a material has no transition in that direction. Where two
// materials turn into each other, their thresholds lie slightly apart so that a cell does not flip
// back and forth: rock melts above 700 and lava sets below 699, so at 699.5 either one stays what
// it is.
constexpr PhaseChange never{};
constexpr MaterialTags untagged = MaterialTags::None;
// The acid reaction asks for this tag instead of listing materials, so giving a new row the tag is
// enough to make acid eat it, and leaving it untagged is enough to make it resist.
constexpr MaterialTags corroded_by_acid = MaterialTags::CorrodedByAcid;

// Moves and changes phase, nothing more.
constexpr MaterialConduct inert{};

// What burns: catches above `ignition` by itself or with `catch_chance` a step from anything
// aflame, burns `steps` steps at `flame` degrees or hotter, putting `gives_off` into the air above
// it with `give_off_chance` a step, and ends as `into`.
constexpr MaterialConduct burning(float ignition, float catch_chance, std::uint8_t steps,
                                  float flame, M into, M gives_off = M::Air,
                                  float give_off_chance = 0.0f) {
    MaterialConduct conduct;
    // A conduct has one state_use, so burning, ageing and cloning exclude each other: a material
    // gets one of the three. The wrappers aflame and sprouting leave this field alone, which is
    // why they can be put around a conduct built here.
    conduct.state_use = StateUse::Burning;
    conduct.burns = true;
    conduct.ignition_temp = ignition;
    conduct.catch_chance = catch_chance;
    conduct.burn_steps = steps;
    conduct.flame_temp = flame;
    conduct.burns_into = into;
    conduct.gives_off = gives_off;
    // Methane, gunpowder and seed leave out the last two arguments, so their chance is 0 and they
    // give nothing off while burning. Wood, oil and plant name fire with a chance above 0.
    conduct.give_off_chance = give_off_chance;
    return conduct;
}

// Gives a material a limited life, after which it becomes `into`. The count is eight bits wide, so
// 255 steps is the longest life a row can ask for. Lives can chain: fire has 20 steps and becomes
// smoke, and smoke has 60 and becomes air.
constexpr MaterialConduct ageing(std::uint8_t steps, M into) {
    MaterialConduct conduct;
    conduct.state_use = StateUse::Life;
    conduct.lifetime = steps;
    conduct.ages_into = into;
    return conduct;
}

// Marks a conduct as a flame and keeps the rest of it. The argument is a copy, so for fire the
// lifetime of 20 and the change into smoke set by ageing come through unchanged.
constexpr MaterialConduct aflame(MaterialConduct conduct) {
    conduct.flame = true;
    return conduct;
}

// Adds sprouting to a conduct that already exists, so the seed keeps the burning values it is
// wrapped around. Soil and water are separate sets that may overlap: for the seed, mud is in both,
// so it counts as ground and as moisture, while dirt is only ground.
constexpr MaterialConduct sprouting(MaterialConduct conduct, MaterialSet soil, MaterialSet water,
                                    M into, float chance) {
    conduct.soil = soil;
    conduct.water = water;
    conduct.sprouts_into = into;
    conduct.sprout_chance = chance;
    return conduct;
}

// Uses the particle's state for cloning, so a material built this way cannot also burn or age. The
// chance is a probability: the cloner's 0.2 succeeds in one try out of five on average.
constexpr MaterialConduct cloning(float chance) {
    MaterialConduct conduct;
    conduct.state_use = StateUse::Cloned;
    conduct.clones = true;
    conduct.clone_chance = chance;
    return conduct;
}

// Leaves state_use at its default, unlike burning, ageing and cloning: a drain has nothing to
// count or remember between steps.
constexpr MaterialConduct draining() {
    MaterialConduct conduct;
    conduct.drains = true;
    return conduct;
}

// Under the natural rules: how readily it passes heat on (of the classic exchange), how much heat
// it holds for a degree, and how many cells it flows sideways in a step.
constexpr NaturalConduct natural(float conducts, float holds = 1.0f, std::uint8_t spreads = 1) {
    NaturalConduct conduct;
    conduct.conducts = conducts;
    conduct.holds = holds;
    conduct.spreads = spreads;
    return conduct;
}

// ... and condensing below `temp` there rather than at its classic threshold, painted at
// `paint_temp`.
constexpr NaturalConduct condensing_below(NaturalConduct conduct, float temp, float paint_temp) {
    conduct.below_temp = temp;
    conduct.paint_temp = paint_temp;
    return conduct;
}

// Under the natural rules: adds `pressure` to the air over it for every step it burns.
constexpr NaturalConduct blasting(NaturalConduct conduct, float pressure) {
    conduct.blast_pressure = pressure;
    return conduct;
}

// ... and shatters into `into` where the air around it is past `pressure`.
constexpr NaturalConduct shattering(NaturalConduct conduct, float pressure, M into) {
    conduct.shatters_above = pressure;
    conduct.shatters_into = into;
    return conduct;
}

// Under the natural rules: drinks one of `drinks` with `drink_chance` a step when it has no sap,
// which gives it `sap` units, and grows into the air above with `grow_chance` a step, a unit of
// sap for each new particle, except under one of `drowned_by`; where what grew above it has no
// room for more sap, it shoots out a branch beside it as well, with `branch_chance`.
constexpr MaterialConduct growing(MaterialConduct conduct, MaterialSet drinks, float drink_chance,
                                  std::uint8_t sap, float grow_chance, MaterialSet drowned_by,
                                  float branch_chance = 0.0f) {
    conduct.drinks = drinks;
    conduct.drink_chance = drink_chance;
    conduct.sap_per_drink = sap;
    conduct.grow_chance = grow_chance;
    conduct.drowned_by = drowned_by;
    conduct.branch_chance = branch_chance;
    return conduct;
}

// ... and of what burns out only `share` leaves its residue, the rest `otherwise`.
constexpr NaturalConduct leaving_residue(NaturalConduct conduct, float share, M otherwise) {
    conduct.burnt_residue = share;
    conduct.burnt_otherwise = otherwise;
    return conduct;
}

// What something that drinks it leaves of it.
constexpr MaterialConduct drunk_into(MaterialConduct conduct, M into) {
    conduct.drunk_into = into;
    return conduct;
}

// The natural rules' balance, each number the column of a row below, set so that the player's
// world goes at the pace of its outcome tests (tests/natural_balance_test.cpp). Steam holds the
// heat it took to boil, and gives it up as it condenses well below boiling: painted at 110
// degrees (or boiled off water), a cloud stays steam for seconds, gathers under a ceiling and
// rains back over tens of seconds.
constexpr float steam_holds = 4.0f;
constexpr float steam_condenses_below = 60.0f;
// Snow melting takes heat too, and it lets little through: snow at -10 degrees lasts tens of
// seconds in a room at 20.
constexpr float snow_conducts = 0.05f;
constexpr float snow_holds = 16.0f;
// What burns of a forest leaves a tenth of it as ash, the rest goes up in smoke.
constexpr float burnt_ash_share = 0.1f;
// Where a stem has no room for more sap, it shoots out a branch beside itself three times in ten
// as its top would grow, so that a plant spreads as it climbs.
constexpr float plant_branch_chance = 0.3f;

}  // namespace

// Every built-in material, one row each, in the enumeration's order: a new material is a row here,
// its enumerator in sand/particles.hpp, and its line in the README. A threshold the row
// leaves out is `never`. Sand and molten glass show "powder" and "liquid" on the overlay on
// purpose: that is what it has always shown for them. A row's description is its line in the
// README's table of materials and in the material panel.
// clang-format off
constexpr std::array<MaterialRow, static_cast<std::size_t>(MaterialID::COUNT)> builtin_materials = {{
    // id            name            overlay       behavior   density group
    //     phase change above        below                colour           offset paint
    //     tags              conduct
    //     description
    {M::Air,         "air",          "air",        B::Solid,  0.0f,   G::Tools,
        never,                     never,               {0, 0, 0},       0,  20.0f,
        untagged,         inert,
        "empty space; painting it erases",
        natural(0.05f)},
    {M::Rock,        "rock",         "rock",       B::Solid,  4.0f,   G::Solids,
        {700.0f, M::Lava},         never,               {128, 128, 128}, 5,  20.0f,
        corroded_by_acid, inert,
        "solid; melts into lava above 700 degrees",
        natural(0.5f)},
    {M::Lava,        "lava",         "lava",       B::Liquid, 0.3f,   G::Liquids,
        never,                     {699.0f, M::Rock},   {255, 115, 0},   25, 1500.0f,
        corroded_by_acid, inert,
        "hot liquid; cools into rock below 699 degrees",
        natural(0.3f, 1.0f, 2)},
    {M::Sand,        "sand",         "powder",     B::Powder, 1.1f,   G::Powders,
        {1700.0f, M::MoltenGlass}, never,               {255, 255, 0},   25, 20.0f,
        corroded_by_acid, inert,
        "falls and piles; melts into molten glass above 1700 degrees",
        natural(0.3f)},
    {M::MoltenGlass, "molten-glass", "liquid",     B::Liquid, 0.2f,   G::Liquids,
        never,                     {1499.0f, M::Glass}, {255, 188, 79},  20, 1800.0f,
        untagged,         inert,
        "hot liquid; sets into glass below 1499 degrees",
        natural(0.3f, 1.0f, 2)},
    {M::Glass,       "glass",        "glass",      B::Solid,  4.0f,   G::Solids,
        {1500.0f, M::MoltenGlass}, never,               {207, 255, 245}, 5,  20.0f,
        untagged,         inert,
        "solid; melts above 1500 degrees; acid does not eat it",
        shattering(natural(0.5f), 16.0f, M::Sand)},
    {M::Water,       "water",        "water",      B::Liquid, 0.1f,   G::Liquids,
        {100.0f, M::Steam},        {0.0f, M::Ice},      {0, 128, 255},   15, 20.0f,
        untagged,         inert,
        "flows; boils into steam above 100 degrees, freezes into ice below 0",
        natural(0.6f, 4.0f, 32)},
    {M::Ice,         "ice",          "ice",        B::Solid,  4.0f,   G::Solids,
        {1.0f, M::Water},          never,               {131, 206, 255}, 15, -30.0f,
        corroded_by_acid, inert,
        "solid; melts into water above 1 degree",
        shattering(natural(0.8f, 2.0f), 8.0f, M::Snow)},
    {M::Steam,       "steam",        "steam",      B::Gas,    0.01f,  G::Gases,
        never,                     {0.0f, M::Water},    {200, 200, 200}, 5,  20.0f,
        untagged,         inert,
        "rises; condenses into water below 0 degrees",
        condensing_below(natural(0.3f, steam_holds, 6), steam_condenses_below, 110.0f)},
    {M::Wood,        "wood",         "wood",       B::Solid,  4.0f,   G::Fire,
        never,                     never,               {150, 95, 45},   10, 20.0f,
        corroded_by_acid, burning(300.0f, 0.05f, 100, 600.0f, M::Ash, M::Fire, 0.2f),
        "solid; burns when fire touches it or above 300 degrees, leaving ash and smoke",
        leaving_residue(natural(1.0f), burnt_ash_share, M::Smoke)},
    {M::Fire,        "fire",         "fire",       B::Gas,    0.003f, G::Fire,
        never,                     never,               {255, 90, 0},    35, 900.0f,
        untagged,         aflame(ageing(20, M::Smoke)),
        "hot and short-lived; sets fire to what burns around it, dies "
        "into smoke; water, salt water and steam put it out"},
    {M::Smoke,       "smoke",        "smoke",      B::Gas,    0.008f, G::Gases,
        never,                     never,               {100, 100, 100}, 10, 20.0f,
        untagged,         ageing(60, M::Air),
        "rises, and fades to air after a while",
        natural(0.3f, 1.0f, 4)},
    {M::Ash,         "ash",          "ash",        B::Powder, 0.08f,  G::Powders,
        never,                     never,               {185, 180, 170}, 8,  20.0f,
        corroded_by_acid, inert,
        "light powder: it floats on water"},
    {M::Oil,         "oil",          "oil",        B::Liquid, 0.05f,  G::Fire,
        never,                     never,               {150, 110, 20},  8,  20.0f,
        untagged,         burning(250.0f, 0.3f, 30, 700.0f, M::Smoke, M::Fire, 0.3f),
        "flows and floats on water; burns, with smoke",
        natural(0.3f, 2.0f, 24)},
    {M::Methane,     "methane",      "methane",    B::Gas,    0.02f,  G::Fire,
        never,                     never,               {170, 220, 140}, 8,  20.0f,
        untagged,         burning(600.0f, 1.0f, 1, 900.0f, M::Fire),
        "gas that rises above steam; burns in a flash when fire reaches it",
        blasting(natural(0.3f, 1.0f, 6), 1.0f)},
    {M::Gunpowder,   "gunpowder",    "gunpowder",  B::Powder, 1.0f,   G::Fire,
        never,                     never,               {55, 55, 65},    8,  20.0f,
        corroded_by_acid, burning(200.0f, 1.0f, 2, 1200.0f, M::Fire),
        "powder that burns very fast: a lit trail burns to its other end",
        blasting(NaturalConduct{}, 4.0f)},
    {M::Salt,        "salt",         "salt",       B::Powder, 1.2f,   G::Powders,
        never,                     never,               {255, 235, 200}, 6,  20.0f,
        corroded_by_acid, inert,
        "dissolves in water, making salt water; melts ice and snow"},
    {M::SaltWater,   "salt-water",   "salt water", B::Liquid, 0.15f,  G::Liquids,
        never,                     {-21.0f, M::Ice},    {40, 95, 190},   10, 20.0f,
        untagged,         inert,
        "flows, and sinks below water; boils into steam above 100 degrees, leaving salt",
        natural(0.6f, 4.0f, 32)},
    {M::Acid,        "acid",         "acid",       B::Liquid, 0.12f,  G::Liquids,
        never,                     never,               {175, 255, 0},   20, 20.0f,
        untagged,         inert,
        "eats what it touches and is used up doing it; glass, the cloner and the drain resist it",
        natural(0.5f, 2.0f, 24)},
    {M::Dirt,        "dirt",         "dirt",       B::Powder, 1.3f,   G::Powders,
        never,                     never,               {105, 68, 38},   10, 20.0f,
        corroded_by_acid, inert,
        "powder; turns into mud with water; soil for seeds"},
    {M::Mud,         "mud",          "mud",        B::Powder, 1.4f,   G::Powders,
        never,                     never,               {70, 45, 30},    8,  20.0f,
        corroded_by_acid, drunk_into(inert, M::Dirt),
        "wet dirt; dries back into dirt above 100 degrees, giving steam"},
    {M::Seed,        "seed",         "seed",       B::Powder, 0.9f,   G::Life,
        never,                     never,               {220, 200, 120}, 10, 20.0f,
        corroded_by_acid, sprouting(burning(250.0f, 0.2f, 5, 400.0f, M::Ash),
                                    materials_of(M::Dirt, M::Mud), materials_of(M::Water, M::Mud),
                                    M::Plant, 0.05f),
        "on dirt or mud with water near, sprouts into a plant; burns"},
    {M::Plant,       "plant",        "plant",      B::Solid,  4.0f,   G::Life,
        never,                     never,               {40, 170, 40},   15, 20.0f,
        corroded_by_acid, growing(burning(250.0f, 0.1f, 40, 500.0f, M::Ash, M::Fire, 0.1f),
                                  materials_of(M::Water, M::Mud), 0.1f, 3, 0.2f,
                                  materials_of(M::Water, M::SaltWater), plant_branch_chance),
        "grows into the water next to it, drinking it; burns",
        leaving_residue(natural(1.0f), burnt_ash_share, M::Smoke)},
    {M::Snow,        "snow",         "snow",       B::Powder, 0.09f,  G::Powders,
        {0.0f, M::Water},          never,               {230, 242, 255}, 5,  -10.0f,
        corroded_by_acid, inert,
        "light powder; melts into water above 0 degrees",
        natural(snow_conducts, snow_holds)},
    {M::Cloner,      "cloner",       "cloner",     B::Solid,  4.0f,   G::Tools,
        never,                     never,               {200, 50, 200},  0,  20.0f,
        untagged,         cloning(0.2f),
        "takes the first material that touches it, then fills the air "
        "around it with that material"},
    {M::Drain,       "drain",        "drain",      B::Solid,  4.0f,   G::Tools,
        never,                     never,               {30, 30, 70},    0,  20.0f,
        untagged,         draining(),
        "swallows every particle that can move and touches it"},
}};
// clang-format on

namespace {

// Matches by listed materials only, since the tag part is None. What happens to the two sides is
// up to the row: salt touching water becomes air and is used up, while salt touching ice or snow
// stays salt and can go on to melt more.
template <typename... Ids>
constexpr Touching touching(Ids... ids) {
    return Touching{materials_of(ids...), MaterialTags::None};
}
// Matches by tag only, since the set is empty. The partners are then whichever material rows carry
// the tag, and they change with those rows without an edit to the reaction.
constexpr Touching tagged(MaterialTags tags) {
    return Touching{MaterialSet{}, tags};
}

constexpr float hot = 100.0f;
constexpr float any_cold = -std::numeric_limits<float>::infinity();
constexpr float any_heat = std::numeric_limits<float>::infinity();
constexpr std::optional<Rules> classic_only = Rules::Classic;
constexpr std::optional<Rules> natural_only = Rules::Natural;

// Under the natural rules acid bites into what it eats with this chance a step for each
// neighbour it touches, each bite costing the acid cell that took it, so that an 11 by 8 block of
// rock is eaten over several seconds rather than in a few steps.
constexpr float acid_bite_chance = 0.003f;

// Under the natural rules boiling salt water leaves a thin crust: of every cell that boils away
// at its surface, about one in ten (0.05 against 0.95 * 0.45) leaves its salt, the others turn
// into steam as hot as they were. Plants there grow into the air, not into water (see the
// plant's row).
// clang-format off
constexpr ReactionRow reaction_rows_in_order[] = {
    // a           touching a                  a becomes  b becomes     chance  a from degrees
    //     to degrees  only under
    {M::Salt,      touching(M::Water),         M::Air,    M::SaltWater, 0.1f},
    {M::Salt,      touching(M::Ice, M::Snow),  M::Salt,   M::SaltWater, 0.05f},
    {M::Dirt,      touching(M::Water),         M::Mud,    M::Air,       0.1f},
    {M::Mud,       touching(M::Air),           M::Dirt,   M::Steam,     0.1f,   hot},
    {M::SaltWater, touching(M::Air),           M::Salt,   M::Steam,     0.5f,   hot,
        any_heat,  classic_only},
    {M::SaltWater, touching(M::Air),           M::Salt,   M::Air,       0.05f,  hot,
        any_heat,  natural_only},
    {M::SaltWater, touching(M::Air),           M::Steam,  M::Air,       0.45f,  hot,
        any_heat,  natural_only},
    {M::Acid,      tagged(corroded_by_acid),   M::Air,    M::Air,       0.1f,   any_cold,
        any_heat,  classic_only},
    {M::Acid,      tagged(corroded_by_acid),   M::Air,    M::Air,       acid_bite_chance,
        any_cold,  any_heat,  natural_only},
    {M::Fire,      touching(M::Water),         M::Air,    M::Steam,     0.5f},
    {M::Fire,      touching(M::SaltWater),     M::Air,    M::SaltWater, 0.5f},
    {M::Fire,      touching(M::Steam),         M::Air,    M::Steam,     0.5f},
    {M::Plant,     touching(M::Water),         M::Plant,  M::Plant,     0.02f,  any_cold,
        any_heat,  classic_only},
};
// clang-format on

constexpr bool same_text(const char* a, const char* b) {
    // Written out because std::strcmp cannot be used in a constant expression. Testing only the
    // end of `a` is enough: if `b` ends first, its terminator differs from the current character
    // of `a` and stops the loop.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal here only if both strings ended together. For "ash" and "ashes" the loop stops at the
    // end of the first, and comparing '\0' with 'e' gives false.
    return *a == *b;
}

// Row k is material k, and no two rows share a name: a name stands for one material on the
// command line and in a scene's table.
constexpr bool rows_follow_the_enumeration() {
    for (std::size_t k = 0; k < builtin_materials.size(); ++k) {
        if (builtin_materials[k].id != static_cast<MaterialID>(k)) {
            return false;
        }
        for (std::size_t j = 0; j < k; ++j) {
            if (same_text(builtin_materials[j].name, builtin_materials[k].name)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(rows_follow_the_enumeration(), "row k is material k, under a name of its own");

// A reaction meant for a class that no row belongs to would never happen.
constexpr bool every_tag_named_is_carried() {
    for (const ReactionRow& reaction : reaction_rows_in_order) {
        // A reaction that lists its partners by material names no tag, so it passes without a
        // search.
        bool carried = reaction.b.tags == MaterialTags::None;
        for (const MaterialRow& row : builtin_materials) {
            // One row sharing the tag is enough; for the acid reaction, rock already settles it.
            carried = carried || share_a_tag(row.tags, reaction.b.tags);
        }
        if (!carried) {
            return false;
        }
    }
    return true;
}
static_assert(every_tag_named_is_carried(), "a reaction names a tag no material carries");

// A growing material keeps its steps left to burn and its sap in one state byte.
constexpr bool growth_fits_the_state() {
    for (const MaterialRow& row : builtin_materials) {
        if (keeps_sap(row.conduct) &&
            (row.conduct.burn_steps > burn_state_mask || row.conduct.sap_per_drink > largest_sap ||
             row.conduct.state_use != StateUse::Burning)) {
            return false;
        }
    }
    return true;
}
static_assert(growth_fits_the_state(), "a growing material burns and keeps sap in its state");

}  // namespace

// Holds a pointer and a length, not a copy. The array has static storage, so the pointer stays
// valid until the program ends, and std::size keeps the length right when a row is added.
const RowSpan<ReactionRow> builtin_reactions{reaction_rows_in_order,
                                             std::size(reaction_rows_in_order)};
