#include "support/catalogue.hpp"
#include "sand/particles.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <type_traits>
#include <vector>

namespace {

using M = MaterialID;
using B = BehaviorID;

TEST(CatalogueTypes, EnumerationsAreOneByteWithCountSentinels) {
    static_assert(sizeof(MaterialID) == 1 && sizeof(BehaviorID) == 1);
    static_assert(std::is_trivially_copyable_v<Particle>);
    EXPECT_EQ(static_cast<int>(M::COUNT), 26);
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
    EXPECT_EQ(fresh_materials.data.size(), 26u);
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

TEST_F(Catalogue, BehaviorWeights) {
    struct Row {
        B id;
        const char* name;
        std::vector<std::uint8_t> weights;
    };
    const Row rows[] = {
        {B::Solid, "solid", {0, 0, 0, 0, 10, 0, 0, 0, 0}},
        {B::Powder, "powder", {0, 0, 0, 0, 5, 0, 10, 20, 10}},
        {B::Liquid, "liquid", {0, 0, 0, 10, 5, 10, 20, 30, 20}},
        {B::Gas, "gas", {20, 30, 20, 10, 5, 10, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(behaviors[row.id].identifier, row.name);
        EXPECT_EQ(behaviors[row.id].movement_weights, row.weights);
    }
}

TEST_F(Catalogue, MaterialEntries) {
    struct Row {
        M id;
        const char* name;
        B behavior;
        float density;
        float high_temp;
        M high_new;
        float low_temp;
        M low_new;
        sf::Color base;
        int offset;
        float paint_temp;
    };
    const Row rows[] = {
        {M::Air, "air", B::Solid, 0.0f, 0, M::Air, 0, M::Air, {0, 0, 0}, 0, 20},
        {M::Rock, "rock", B::Solid, 4.0f, 700, M::Lava, 0, M::Rock, {128, 128, 128}, 5, 20},
        {M::Lava, "lava", B::Liquid, 0.3f, 0, M::Lava, 699, M::Rock, {255, 115, 0}, 25, 1500},
        {M::Sand,
         "powder",
         B::Powder,
         1.1f,
         1700,
         M::MoltenGlass,
         0,
         M::Sand,
         {255, 255, 0},
         25,
         20},
        {M::MoltenGlass,
         "liquid",
         B::Liquid,
         0.2f,
         0,
         M::MoltenGlass,
         1499,
         M::Glass,
         {255, 188, 79},
         20,
         1800},
        {M::Glass,
         "glass",
         B::Solid,
         4.0f,
         1500,
         M::MoltenGlass,
         0,
         M::Glass,
         {207, 255, 245},
         5,
         20},
        {M::Water, "water", B::Liquid, 0.1f, 100, M::Steam, 0, M::Ice, {0, 128, 255}, 15, 20},
        {M::Ice, "ice", B::Solid, 4.0f, 1, M::Water, 0, M::Ice, {131, 206, 255}, 15, -30},
        {M::Steam, "steam", B::Gas, 0.01f, 0, M::Steam, 0, M::Water, {200, 200, 200}, 5, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Material& m = materials[row.id];
        EXPECT_EQ(m.identifier, row.name);
        EXPECT_EQ(m.behavior, row.behavior);
        EXPECT_EQ(m.density, row.density);
        EXPECT_EQ(m.state_change_high_temp, row.high_temp);
        EXPECT_EQ(m.state_change_high_new, row.high_new);
        EXPECT_EQ(m.state_change_low_temp, row.low_temp);
        EXPECT_EQ(m.state_change_low_new, row.low_new);
        EXPECT_EQ(m.base_color, row.base);
        EXPECT_EQ(m.color_offset, row.offset);
        EXPECT_EQ(m.paint_temp, row.paint_temp);
    }
}

TEST_F(Catalogue, RegisteringAgainWritesTheSameValues) {
    const std::string sand = materials[M::Sand].identifier;
    register_material_behaviors();
    register_materials();
    EXPECT_EQ(materials[M::Sand].identifier, sand);
    EXPECT_EQ(behaviors[B::Gas].movement_weights.size(), 9u);
}

// A test that changes the catalogue and stops at a failed ASSERT leaves through the restorer's
// destructor alone, which must bring back the tables and what the step derives from them.
TEST_F(Catalogue, TheRestorerPutsTheCatalogueBackOnAnEarlyReturn) {
    const float boiling = materials[M::Water].state_change_high_temp;
    const std::vector<std::uint8_t> gas = behaviors[B::Gas].movement_weights;
    const std::size_t reaction_count = reactions.size();
    EXPECT_FATAL_FAILURE(
        {
            const CatalogueRestorer restorer;
            materials[M::Water].state_change_high_temp = -50.0f;
            behaviors[B::Gas].movement_weights.assign(9, 0);
            material_traits[M::Fire].flame = false;
            reactions.clear();
            derive_step_tables();
            ASSERT_TRUE(reactions.size() > 0) << "the test stops here";
        },
        "the test stops here");
    EXPECT_EQ(materials[M::Water].state_change_high_temp, boiling);
    EXPECT_EQ(behaviors[B::Gas].movement_weights, gas);
    EXPECT_TRUE(material_traits[M::Fire].flame);
    EXPECT_EQ(reactions.size(), reaction_count);
    // And derived again from what came back.
    EXPECT_EQ(step_materials[M::Water].changes_above, boiling);
    EXPECT_NE(step_materials[M::Steam].weighted, 0);
    EXPECT_TRUE(contains(flame_set, M::Fire));
    EXPECT_FALSE(reaction_rows[M::Salt].empty());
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
        SCOPED_TRACE(materials[range.material].identifier);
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
