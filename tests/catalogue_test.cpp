#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "step/mechanisms.hpp"
#include "step/step_tables.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using M = MaterialID;
using B = BehaviorID;

TEST(CatalogueTypes, EnumerationsAreOneByteWithCountSentinels) {
    static_assert(sizeof(MaterialID) == 1 && sizeof(BehaviorID) == 1);
    static_assert(std::is_trivially_copyable_v<Particle>);
    // One enumerator for each built-in material.
    EXPECT_EQ(static_cast<std::size_t>(M::COUNT), builtin_catalogue()->count);
    EXPECT_EQ(static_cast<int>(B::COUNT), 4);
    // Numbers are never reused or reordered: files store them.
    EXPECT_EQ(static_cast<int>(M::Steam), 8);
    EXPECT_EQ(static_cast<int>(M::Wood), 9);
    EXPECT_EQ(static_cast<int>(M::Drain), 25);
    EXPECT_EQ(static_cast<int>(B::Gas), 3);
}

TEST(CatalogueTypes, UnregisteredTablesHoldDefaultEntries) {
    Table<Material, MaterialID> fresh_materials;
    Table<Behavior, BehaviorID> fresh_behaviors;
    // A material table has room for every number a cell can hold but the last, beyond the
    // built-in materials; a behavior table has one entry per behavior.
    EXPECT_EQ(fresh_materials.data.size(), 255u);
    EXPECT_EQ(fresh_behaviors.data.size(), 4u);
    for (const Material& m : fresh_materials.data) {
        EXPECT_EQ(m.identifier, "none");
        EXPECT_EQ(m.behavior, B::Solid);
        EXPECT_EQ(m.density, 0.0f);
        EXPECT_EQ(m.state_change_high_temp, 0.0f);
        EXPECT_EQ(m.state_change_high_new, M::Air);
        EXPECT_EQ(m.base_color, sf::Color(0, 0, 0, 255));
        EXPECT_EQ(m.color_offset, 0);
    }
    for (const Behavior& b : fresh_behaviors.data) {
        EXPECT_EQ(b.identifier, "none");
        EXPECT_TRUE(b.movement_weights.empty());
    }
    // operator[] reaches the slot of the enumerator's value and can write it.
    fresh_materials[M::Ice].identifier = "x";
    EXPECT_EQ(fresh_materials.data[7].identifier, "x");
}

TEST(CatalogueTypes, DefaultAndValueInitialisedParticles) {
    Particle p;
    EXPECT_EQ(p.color, sf::Color(0, 0, 0, 255));
    EXPECT_FALSE(p.moved);
    Particle v{};
    EXPECT_EQ(v.material, M::Air);
    EXPECT_EQ(v.temp, 0.0f);
    EXPECT_EQ(v.color, sf::Color(0, 0, 0, 255));
    EXPECT_FALSE(v.moved);
}

using Catalogue = CatalogueTest;

// What every world of the program holds unless it is given another catalogue.
const ::Catalogue& builtin() {
    return *builtin_catalogue();
}

constexpr std::size_t material_count = static_cast<std::size_t>(M::COUNT);
constexpr std::size_t behavior_count = static_cast<std::size_t>(B::COUNT);

const std::vector<std::uint8_t>& weights_of(B behavior) {
    return builtin().behaviors[behavior].movement_weights;
}

// The moves of the 3 x 3 block by row, from the row above.
constexpr std::size_t up_moves[] = {0, 1, 2};
constexpr std::size_t down_moves[] = {6, 7, 8};
constexpr std::size_t left = 3, stay = 4, right = 5, down_left = 6, down = 7;

int total(const std::vector<std::uint8_t>& weights, const std::size_t (&moves)[3]) {
    int sum = 0;
    for (const std::size_t move : moves) {
        sum += weights[move];
    }
    return sum;
}

// Whatever the tuning, every behavior draws from all nine moves, can stay put, and leans to
// neither side: a drift to the left or right would pile every heap against one wall.
TEST_F(Catalogue, EveryBehaviorHasNineSymmetricWeightsAndMayStay) {
    for (std::size_t k = 0; k < behavior_count; ++k) {
        const B behavior = static_cast<B>(k);
        SCOPED_TRACE(builtin().behaviors[behavior].identifier);
        const std::vector<std::uint8_t>& weights = weights_of(behavior);
        ASSERT_EQ(weights.size(), 9u);
        EXPECT_GT(int{weights[stay]}, 0);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(int{weights[3 * row]}, int{weights[3 * row + 2]}) << "row " << row;
        }
    }
}

// Each behavior moves only the way its phase goes: a solid never moves, a powder only falls, a
// liquid falls and spreads but never climbs, and a gas is a liquid upside down.
TEST_F(Catalogue, EachBehaviorMovesTheWayItsPhaseGoes) {
    for (std::size_t k = 0; k < behavior_count; ++k) {
        ASSERT_EQ(weights_of(static_cast<B>(k)).size(), 9u);
    }
    const std::vector<std::uint8_t>& solid = weights_of(B::Solid);
    for (std::size_t move = 0; move < 9; ++move) {
        EXPECT_EQ(solid[move] != 0, move == stay) << "solid, move " << move;
    }

    const std::vector<std::uint8_t>& powder = weights_of(B::Powder);
    EXPECT_EQ(total(powder, up_moves), 0);
    EXPECT_EQ(powder[left] + powder[right], 0);
    EXPECT_GT(powder[down], 0) << "a powder falls";
    EXPECT_GT(powder[down_left], 0) << "a powder slides off a heap";

    const std::vector<std::uint8_t>& liquid = weights_of(B::Liquid);
    EXPECT_EQ(total(liquid, up_moves), 0);
    EXPECT_GT(liquid[down], 0) << "a liquid falls";
    EXPECT_GT(liquid[left], 0) << "a liquid spreads";

    const std::vector<std::uint8_t>& gas = weights_of(B::Gas);
    EXPECT_EQ(total(gas, down_moves), 0);
    for (std::size_t move = 0; move < 9; ++move) {
        const std::size_t mirrored = (2 - move / 3) * 3 + move % 3;
        EXPECT_EQ(int{gas[move]}, int{liquid[mirrored]}) << "move " << move;
    }
}

// Where a phase change takes a particle of `material` at `temp`, as the step decides it: above
// the high threshold or below the low one, the lower winning, 5 degrees past it.
struct Arrival {
    M material;
    float temp;
};
std::optional<Arrival> phase_change(M material, float temp) {
    const Material& m = builtin().materials[material];
    std::optional<Arrival> to;
    if (m.state_change_high_new != material && temp > m.state_change_high_temp) {
        to = Arrival{m.state_change_high_new, temp + 5.0f};
    }
    if (m.state_change_low_new != material && temp < m.state_change_low_temp) {
        to = Arrival{m.state_change_low_new, temp - 5.0f};
    }
    return to;
}

// A threshold either is none (0 degrees and the material itself) or leads to another material
// that still holds the matter; a material with both has a window between them to rest in.
TEST_F(Catalogue, PhaseChangesLeadToAnotherMaterial) {
    for (std::size_t k = 0; k < material_count; ++k) {
        const M id = static_cast<M>(k);
        SCOPED_TRACE(builtin().name(id));
        const Material& m = builtin().materials[id];
        const struct {
            float temp;
            M to;
        } thresholds[] = {{m.state_change_high_temp, m.state_change_high_new},
                          {m.state_change_low_temp, m.state_change_low_new}};
        for (const auto& threshold : thresholds) {
            if (threshold.to == id) {
                EXPECT_EQ(threshold.temp, 0.0f) << "a threshold that changes nothing";
            } else {
                EXPECT_LT(static_cast<std::size_t>(threshold.to), material_count);
                EXPECT_NE(threshold.to, M::Air) << "a phase change never makes matter vanish";
            }
        }
        if (m.state_change_high_new != id && m.state_change_low_new != id) {
            EXPECT_LT(m.state_change_low_temp, m.state_change_high_temp);
        }
    }
}

// A particle a phase change has just made does not change back at the temperature it arrives
// with, nor through any chain of changes that temperature sets off: otherwise a particle near a
// threshold would flip between materials every step.
TEST_F(Catalogue, NoPhaseChangeFlipsBack) {
    for (std::size_t k = 0; k < material_count; ++k) {
        const M id = static_cast<M>(k);
        const Material& m = builtin().materials[id];
        // Just past each threshold, on the side that makes the change.
        const float starts[] = {std::nextafter(m.state_change_high_temp, 1e9f),
                                std::nextafter(m.state_change_low_temp, -1e9f)};
        for (const float start : starts) {
            std::optional<Arrival> at = phase_change(id, start);
            std::vector<M> visited = {id};
            // Without a material reached twice the chain ends, as there are only so many.
            for (bool again = false; at && !again; at = phase_change(at->material, at->temp)) {
                again = std::count(visited.begin(), visited.end(), at->material) != 0;
                EXPECT_FALSE(again) << builtin().name(id) << " from " << start << " comes back as "
                                    << builtin().name(at->material) << " at " << at->temp;
                visited.push_back(at->material);
            }
        }
    }
}

// Melting and setting sit one degree apart: a solid melts and its liquid sets again at nearly
// the same temperature, and the 5-degree push keeps the two from trading places.
TEST_F(Catalogue, MeltingAndSettingAreOneDegreeApart) {
    const std::pair<M, M> pairs[] = {
        {M::Rock, M::Lava}, {M::Glass, M::MoltenGlass}, {M::Ice, M::Water}};
    for (const auto& [solid, liquid] : pairs) {
        SCOPED_TRACE(builtin().name(solid));
        EXPECT_EQ(builtin().materials[solid].state_change_high_new, liquid);
        EXPECT_EQ(builtin().materials[liquid].state_change_low_new, solid);
        EXPECT_EQ(builtin().materials[solid].state_change_high_temp -
                      builtin().materials[liquid].state_change_low_temp,
                  1.0f);
    }
}

// A particle enters a neighbour's cell only when it is strictly denser than what the cell holds,
// so the densities decide what sinks, floats and rises, and what nothing passes.
TEST_F(Catalogue, DensitiesOrderTheWorld) {
    const auto density = [](M m) { return builtin().materials[m].density; };
    std::vector<M> solids, fallers, gases;
    for (std::size_t k = 1; k < material_count; ++k) {
        const M id = static_cast<M>(k);
        const B behavior = builtin().materials[id].behavior;
        (behavior == B::Solid ? solids : behavior == B::Gas ? gases : fallers).push_back(id);
    }
    for (const M mover : fallers) {
        SCOPED_TRACE(builtin().name(mover));
        EXPECT_GT(density(mover), density(M::Air)) << "it falls through air";
        for (const M gas : gases) {
            EXPECT_GT(density(mover), density(gas)) << "it falls through " << builtin().name(gas);
        }
    }
    for (const M gas : gases) {
        EXPECT_GT(density(gas), density(M::Air)) << builtin().name(gas) << " rises through air";
    }
    for (const M solid : solids) {
        for (const std::vector<M>* movers : {&fallers, &gases}) {
            for (const M mover : *movers) {
                EXPECT_LE(density(mover), density(solid))
                    << builtin().name(mover) << " passes " << builtin().name(solid);
            }
        }
    }
    // The first of each pair sinks through the second, or for gases rises above it.
    const std::pair<M, M> heavier_than[] = {
        {M::Sand, M::Water},      {M::Gunpowder, M::Water}, {M::Dirt, M::Water},
        {M::Seed, M::Water},      {M::Water, M::Oil},       {M::Water, M::Ash},
        {M::SaltWater, M::Water}, {M::Water, M::Steam},     {M::Methane, M::Steam},
    };
    for (const auto& [heavy, light] : heavier_than) {
        EXPECT_GT(density(heavy), density(light))
            << builtin().name(heavy) << " over " << builtin().name(light);
    }
}

// The command line and scene files name materials: every name is one word of lower-case letters
// and hyphens, short enough for a scene's table, unique, and found again by the catalogue's find.
// What the overlay shows must tell materials apart as well.
TEST_F(Catalogue, EveryMaterialNameIsUniqueAndRoundTrips) {
    std::set<std::string> names;
    std::set<std::string> identifiers;
    for (std::size_t k = 0; k < material_count; ++k) {
        const M id = static_cast<M>(k);
        const std::string name = builtin().name(id);
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_TRUE(identifiers.insert(builtin().materials[id].identifier).second) << "shown twice";
        EXPECT_GE(name.size(), 1u);
        EXPECT_LE(name.size(), 32u);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(),
                                [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }));
        EXPECT_EQ(builtin().find(name), id);
    }
    for (const char* unknown : {"", "Sand", "salt water", "sand ", "none", "powder"}) {
        EXPECT_FALSE(builtin().find(unknown)) << "'" << unknown << "'";
    }
}

// The overlay shows a material's identifier and its behavior's: fixed texts. Sand and molten
// glass have always shown their behaviors' names; the other classic materials show their own.
TEST_F(Catalogue, TheOverlayShowsTheFixedTexts) {
    EXPECT_EQ(builtin().materials[M::Sand].identifier, "powder");
    EXPECT_EQ(builtin().materials[M::MoltenGlass].identifier, "liquid");
    for (std::size_t k = 0; k < classic_material_count; ++k) {
        const M id = static_cast<M>(k);
        if (id != M::Sand && id != M::MoltenGlass) {
            EXPECT_EQ(builtin().materials[id].identifier, builtin().name(id));
        }
    }
    const char* const shown[] = {"solid", "powder", "liquid", "gas"};
    for (std::size_t k = 0; k < behavior_count; ++k) {
        EXPECT_EQ(builtin().behaviors[static_cast<B>(k)].identifier, shown[k]);
    }
}

// The brush lays a material down at a temperature it keeps: nothing painted changes phase or
// catches fire in its first step.
TEST_F(Catalogue, PaintTemperaturesKeepTheMaterial) {
    for (std::size_t k = 0; k < material_count; ++k) {
        const M id = static_cast<M>(k);
        const float paint = builtin().materials[id].paint_temp;
        EXPECT_FALSE(phase_change(id, paint)) << builtin().name(id) << " painted at " << paint;
        if (builtin().traits[id].burns) {
            EXPECT_LT(paint, builtin().traits[id].ignition_temp) << builtin().name(id);
        }
    }
}

// Every table entry of the program's two tables, as registration leaves them, is the built-in
// catalogue's: what the program's tables hold and what every world of the program reads are one.
void expect_tables_hold_the_builtin_catalogue() {
    for (std::size_t k = 0; k < behaviors.data.size(); ++k) {
        const Behavior& entry = behaviors.data[k];
        const Behavior& value = builtin().behaviors.data[k];
        SCOPED_TRACE(value.identifier);
        EXPECT_EQ(entry.identifier, value.identifier);
        EXPECT_EQ(entry.movement_weights, value.movement_weights);
    }
    for (std::size_t k = 0; k < materials.data.size(); ++k) {
        const Material& entry = materials.data[k];
        const Material& value = builtin().materials.data[k];
        SCOPED_TRACE(testing::Message() << "material " << k << " " << value.identifier);
        EXPECT_EQ(entry.identifier, value.identifier);
        EXPECT_EQ(entry.behavior, value.behavior);
        EXPECT_EQ(entry.density, value.density);
        EXPECT_EQ(entry.state_change_high_temp, value.state_change_high_temp);
        EXPECT_EQ(entry.state_change_high_new, value.state_change_high_new);
        EXPECT_EQ(entry.state_change_low_temp, value.state_change_low_temp);
        EXPECT_EQ(entry.state_change_low_new, value.state_change_low_new);
        EXPECT_EQ(entry.base_color, value.base_color);
        EXPECT_EQ(entry.color_offset, value.color_offset);
        EXPECT_EQ(entry.paint_temp, value.paint_temp);
        EXPECT_EQ(entry.natural.conducts, value.natural.conducts);
        EXPECT_EQ(entry.natural.holds, value.natural.holds);
        EXPECT_EQ(entry.natural.spreads, value.natural.spreads);
    }
}

// Start-up's registration fills the program's tables with the built-in catalogue's behaviors and
// materials, and registering again writes the same values.
TEST_F(Catalogue, RegistrationFillsTheTablesWithTheBuiltInCatalogue) {
    expect_tables_hold_the_builtin_catalogue();
    register_material_behaviors();
    register_materials();
    expect_tables_hold_the_builtin_catalogue();
}

// The built-in catalogue is made once, and made again from its file it is the same value: every
// material's entry and traits, and each reaction once.
TEST_F(Catalogue, TheBuiltInCatalogueIsMadeOnceFromItsFile) {
    EXPECT_EQ(builtin_catalogue(), builtin_catalogue());
    const ::Catalogue again = make_builtin_catalogue();
    ASSERT_EQ(again.count, builtin().count);
    EXPECT_EQ(again.count, builtin_records().materials.size());
    for (std::size_t k = 0; k < again.count; ++k) {
        const M id = static_cast<M>(k);
        SCOPED_TRACE(builtin().name(id));
        const MaterialTraits& traits = again.traits_of(id);
        const MaterialTraits& first = builtin().traits_of(id);
        EXPECT_EQ(traits.name, builtin_records().materials[k].name);
        EXPECT_EQ(traits.name, first.name);
        EXPECT_EQ(traits.description, first.description);
        EXPECT_EQ(traits.group, first.group);
        EXPECT_EQ(traits.active(), first.active());
        EXPECT_EQ(again.material(id).identifier, builtin().material(id).identifier);
    }
    ASSERT_EQ(again.reactions.size(), builtin().reactions.size());
    EXPECT_EQ(again.reactions.size(), builtin_records().reactions.size());
    for (std::size_t row = 0; row < again.reactions.size(); ++row) {
        SCOPED_TRACE(row);
        const Reaction& reaction = again.reactions[row];
        const Reaction& first = builtin().reactions[row];
        EXPECT_EQ(reaction.a, first.a);
        EXPECT_EQ(reaction.b, first.b);
        EXPECT_EQ(reaction.a_becomes, first.a_becomes);
        EXPECT_EQ(reaction.b_becomes, first.b_becomes);
        EXPECT_EQ(reaction.chance, first.chance);
    }
}

// The built-in catalogue with water boiling below freezing, gases that stay, fire that is not
// aflame and no reactions.
::Catalogue changed_catalogue() {
    ::Catalogue changed = *builtin_catalogue();
    changed.materials[M::Water].state_change_high_temp = -50.0f;
    changed.behaviors[B::Gas].movement_weights.assign(9, 0);
    changed.traits[M::Fire].flame = false;
    changed.reactions.clear();
    return changed;
}

// The step's tables are made from the catalogue they are given, and the built-in ones stay as
// the built-in catalogue makes them whatever another catalogue holds.
TEST_F(Catalogue, StepTablesFollowTheirOwnCatalogue) {
    const StepTables made = make_step_tables(changed_catalogue());
    EXPECT_EQ(made.materials[M::Water].changes_above, -50.0f);
    EXPECT_EQ(made.materials[M::Steam].weighted, 0);
    EXPECT_FALSE(contains(made.flame, M::Fire));
    EXPECT_TRUE(made.mechanisms->materials[M::Salt].classic_reactions.rows.empty());

    const std::shared_ptr<const StepTables> builtin = step_tables_for(builtin_catalogue());
    EXPECT_EQ(builtin, step_tables_for(builtin_catalogue()));  // made once
    EXPECT_EQ(builtin->materials[M::Water].changes_above,
              builtin_catalogue()->materials[M::Water].state_change_high_temp);
    EXPECT_NE(builtin->materials[M::Steam].weighted, 0);
    EXPECT_TRUE(contains(builtin->flame, M::Fire));
    EXPECT_FALSE(builtin->mechanisms->materials[M::Salt].classic_reactions.rows.empty());
}

// Channel ranges of random_color over many draws: every value inside [lo, hi], both ends reached,
// and values pinned at a clamped end as often as the draws beyond it make them.
struct ColorRange {
    M material;
    std::array<int, 3> lo, hi;
};

TEST_F(Catalogue, RandomColorStaysWithinTheClampedRangeAndCoversIt) {
    const ColorRange ranges[] = {
        {M::Air, {0, 0, 0}, {0, 0, 0}},
        {M::Sand, {230, 230, 0}, {255, 255, 25}},
        {M::Water, {0, 113, 240}, {15, 143, 255}},
        {M::Steam, {195, 195, 195}, {205, 205, 205}},
        {M::Rock, {123, 123, 123}, {133, 133, 133}},
        {M::Glass, {202, 250, 240}, {212, 255, 250}},
    };
    gen.seed(12345);
    for (const ColorRange& range : ranges) {
        SCOPED_TRACE(builtin().materials[range.material].identifier);
        std::array<std::set<int>, 3> seen;
        for (int i = 0; i < 4000; ++i) {
            const sf::Color c = random_color(range.material);
            const int channels[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(channels[k], range.lo[k]);
                ASSERT_LE(channels[k], range.hi[k]);
                seen[k].insert(channels[k]);
            }
            ASSERT_EQ(c.a, 255);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(static_cast<int>(seen[k].size()), range.hi[k] - range.lo[k] + 1);
        }
    }
}

TEST_F(Catalogue, RandomColorPinsClampedChannelsAsOftenAsTheDrawsPushThem) {
    // Sand: red and green are 255 for the 26 of 51 draws that are >= 0; blue is 0 for the 26
    // draws that are <= 0. Channels are drawn independently, so red == green only by chance.
    gen.seed(777);
    const int n = 20000;
    int red_pinned = 0, blue_pinned = 0, red_equals_green = 0;
    for (int i = 0; i < n; ++i) {
        const sf::Color c = random_color(M::Sand);
        red_pinned += c.r == 255;
        blue_pinned += c.b == 0;
        red_equals_green += c.r == c.g;
    }
    const double expected = 26.0 / 51.0;
    EXPECT_NEAR(red_pinned / double(n), expected, 0.02);
    EXPECT_NEAR(blue_pinned / double(n), expected, 0.02);
    // Independent draws: P(r == g) = P(both 255) + sum over the 25 lower values of (1/51)^2.
    const double p_equal = expected * expected + 25.0 / (51.0 * 51.0);
    EXPECT_NEAR(red_equals_green / double(n), p_equal, 0.02);
}

}  // namespace
