#include "panel/panel_layout.hpp"

#include "sand/particles.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace {

using M = MaterialID;

class PanelLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};

constexpr std::size_t material_count = static_cast<std::size_t>(M::COUNT);

// The panel puts each built-in material where it has always been.
TEST_F(PanelLayoutTest, EveryMaterialIsInItsGroup) {
    const struct {
        M material;
        MaterialGroup group;
    } cases[] = {
        {M::Air, MaterialGroup::Tools},           {M::Rock, MaterialGroup::Solids},
        {M::Lava, MaterialGroup::Liquids},        {M::Sand, MaterialGroup::Powders},
        {M::MoltenGlass, MaterialGroup::Liquids}, {M::Glass, MaterialGroup::Solids},
        {M::Water, MaterialGroup::Liquids},       {M::Ice, MaterialGroup::Solids},
        {M::Steam, MaterialGroup::Gases},         {M::Wood, MaterialGroup::Fire},
        {M::Fire, MaterialGroup::Fire},           {M::Smoke, MaterialGroup::Gases},
        {M::Ash, MaterialGroup::Powders},         {M::Oil, MaterialGroup::Fire},
        {M::Methane, MaterialGroup::Fire},        {M::Gunpowder, MaterialGroup::Fire},
        {M::Salt, MaterialGroup::Powders},        {M::SaltWater, MaterialGroup::Liquids},
        {M::Acid, MaterialGroup::Liquids},        {M::Dirt, MaterialGroup::Powders},
        {M::Mud, MaterialGroup::Powders},         {M::Seed, MaterialGroup::Life},
        {M::Plant, MaterialGroup::Life},          {M::Snow, MaterialGroup::Powders},
        {M::Cloner, MaterialGroup::Tools},        {M::Drain, MaterialGroup::Tools},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group_of(c.material), c.group) << material_name(c.material);
    }
}

// A material registered after the built-in ones shows under the group its traits name, whatever
// else they say: here a copy of plant, which burns and grows, filed with the powders.
TEST_F(PanelLayoutTest, ARegisteredMaterialShowsInTheGroupItsTraitsName) {
    const M moss = static_cast<M>(material_count);
    Catalogue with_moss = *builtin_catalogue();
    with_moss.materials[moss] = with_moss.materials[M::Plant];
    with_moss.traits[moss] = with_moss.traits[M::Plant];
    with_moss.traits[moss].name = "moss";
    with_moss.traits[moss].group = MaterialGroup::Powders;
    with_moss.count = material_count + 1;
    const InstalledCatalogue installed(with_moss);

    const PanelLayout found = lay_out_panel("moss");
    ASSERT_EQ(found.swatch_count, 1u);
    EXPECT_EQ(found.swatches[0].material, moss);
    ASSERT_EQ(found.heading_count, 1u);
    EXPECT_EQ(found.headings[0].group, MaterialGroup::Powders);
    // In the whole panel it comes last of the powders, after the built-in ones.
    const PanelLayout all = lay_out_panel("");
    std::size_t at = 0;
    while (at < all.swatch_count && all.swatches[at].material != moss) {
        ++at;
    }
    ASSERT_GT(at, 0u);
    ASSERT_LT(at + 1, all.swatch_count);
    EXPECT_EQ(group_of(all.swatches[at - 1].material), MaterialGroup::Powders);
    EXPECT_NE(group_of(all.swatches[at + 1].material), MaterialGroup::Powders);
}

TEST_F(PanelLayoutTest, NamesMatchAnyPartOfTheirNameWithoutCase) {
    const struct {
        const char* name;
        const char* typed;
        bool matches;
    } cases[] = {
        {"salt water", "", true},        {"salt water", "salt", true},
        {"salt water", "t w", true},     {"salt water", "WATER", true},
        {"salt water", "waters", false}, {"salt", "salt water", false},
        {"rock", "kc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_matches(c.name, c.typed), c.matches) << c.name << " / " << c.typed;
    }
    EXPECT_EQ(panel_name(M::SaltWater), "salt water");
    EXPECT_EQ(panel_name(M::MoltenGlass), "molten glass");
    // Sand's overlay name is "powder"; the panel calls it by its own name.
    EXPECT_EQ(panel_name(M::Sand), "sand");
}

// Every material once, each swatch inside the frame, the frame inside the picture and clear of
// the palette bar, no two swatches overlapping, and a click finds the swatch it lands on.
TEST_F(PanelLayoutTest, EveryMaterialHasOneSwatchInsideTheFrameAndThePicture) {
    const PanelLayout layout = lay_out_panel("");
    // And the tools group's three tools that are no materials.
    ASSERT_EQ(layout.swatch_count, material_count + std::size(cell_tools));
    const sf::FloatRect picture(0.0f, 0.0f, PanelLayout::picture_width,
                                PanelLayout::picture_height);
    const sf::FloatRect& frame = layout.frame;
    EXPECT_TRUE(picture.contains(frame.left, frame.top));
    EXPECT_LE(frame.left + frame.width, 600.0f) << "the palette bar starts at x 600";
    EXPECT_LE(frame.top + frame.height, 268.0f) << "the overlay text starts at y 268";
    std::set<M> seen;
    std::set<CellTool> tools;
    for (std::size_t i = 0; i < layout.swatch_count; ++i) {
        const sf::FloatRect& cell = layout.swatches[i].cell;
        const std::optional<CellTool> tool = layout.swatches[i].tool;
        if (tool) {
            EXPECT_TRUE(tools.insert(*tool).second);
        } else {
            EXPECT_TRUE(seen.insert(layout.swatches[i].material).second);
        }
        EXPECT_GE(cell.left, frame.left);
        EXPECT_GE(cell.top, frame.top);
        EXPECT_LE(cell.left + cell.width, frame.left + frame.width);
        EXPECT_LE(cell.top + cell.height, frame.top + frame.height);
        for (std::size_t j = i + 1; j < layout.swatch_count; ++j) {
            EXPECT_FALSE(cell.intersects(layout.swatches[j].cell)) << i << ", " << j;
        }
        const sf::Vector2f middle(cell.left + cell.width / 2, cell.top + cell.height / 2);
        if (tool) {
            // A tool is no material: a click finds the tool, and no material.
            EXPECT_EQ(layout.tool_at(middle), tool);
            EXPECT_EQ(layout.swatch_at(middle), std::nullopt);
            EXPECT_EQ(group_of(layout.swatches[i].material), MaterialGroup::Tools);
        } else {
            EXPECT_EQ(layout.swatch_at(middle), layout.swatches[i].material);
            EXPECT_EQ(layout.tool_at(middle), std::nullopt);
        }
        // Grouped: the groups come in order.
        if (i > 0) {
            EXPECT_LE(group_of(layout.swatches[i - 1].material),
                      group_of(layout.swatches[i].material));
        }
    }
    EXPECT_EQ(layout.swatch_at({frame.left + 2.0f, frame.top + 2.0f}), std::nullopt);
    EXPECT_EQ(layout.swatch_at({620.0f, 340.0f}), std::nullopt);
    // One heading per group.
    EXPECT_EQ(layout.heading_count, material_group_count);
}

TEST_F(PanelLayoutTest, TypingNarrowsToTheMatchingNamesFromTheTop) {
    const PanelLayout all = lay_out_panel("");
    const PanelLayout salt = lay_out_panel("salt");
    ASSERT_EQ(salt.swatch_count, 2u);
    EXPECT_EQ(salt.swatches[0].material, M::Salt);
    EXPECT_EQ(salt.swatches[1].material, M::SaltWater);
    EXPECT_EQ(salt.heading_count, 2u);
    // Narrowed, the list starts where the whole one does, and the frame shrinks to it.
    EXPECT_EQ(salt.swatches[0].cell.top, all.swatches[0].cell.top);
    EXPECT_EQ(salt.swatches[0].cell.left, all.swatches[0].cell.left);
    EXPECT_LT(salt.frame.height, all.frame.height);

    const PanelLayout none = lay_out_panel("xyz");
    EXPECT_EQ(none.swatch_count, 0u);
    EXPECT_EQ(none.heading_count, 0u);
    EXPECT_EQ(none.swatch_at({110.0f, 62.0f}), std::nullopt);
    EXPECT_GT(none.frame.height, 0.0f);
}

}  // namespace
