#include "panel/panel_layout.hpp"

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "support/built_in_like.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

using M = MaterialID;

class PanelLayoutTest : public ::testing::Test {
protected:
    const Catalogue& builtin = *builtin_catalogue();
};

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
        EXPECT_EQ(group_of(builtin, c.material), c.group) << builtin.name(c.material);
    }
}

// A material registered after the built-in ones shows under the group its traits name, whatever
// else they say: here a copy of plant, which burns and grows, filed with the powders.
TEST_F(PanelLayoutTest, ARegisteredMaterialShowsInTheGroupItsTraitsName) {
    Catalogue catalogue = make_builtin_catalogue();
    const M moss = static_cast<M>(catalogue.count);
    catalogue.materials[moss] = catalogue.materials[M::Plant];
    catalogue.traits[moss] = catalogue.traits[M::Plant];
    catalogue.traits[moss].name = "moss";
    catalogue.traits[moss].group = MaterialGroup::Powders;
    ++catalogue.count;

    const PanelLayout found = lay_out_panel(catalogue, "moss");
    ASSERT_EQ(found.swatch_count, 1u);
    EXPECT_EQ(found.swatches[0].material, moss);
    ASSERT_EQ(found.heading_count, 1u);
    EXPECT_EQ(found.headings[0].group, MaterialGroup::Powders);
    // In the whole panel it comes last of the powders, after the built-in ones.
    const PanelLayout all = lay_out_panel(catalogue, "");
    std::size_t at = 0;
    while (at < all.swatch_count && all.swatches[at].material != moss) {
        ++at;
    }
    ASSERT_GT(at, 0u);
    ASSERT_LT(at + 1, all.swatch_count);
    EXPECT_EQ(group_of(catalogue, all.swatches[at - 1].material), MaterialGroup::Powders);
    EXPECT_NE(group_of(catalogue, all.swatches[at + 1].material), MaterialGroup::Powders);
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
    EXPECT_EQ(panel_name(builtin, M::SaltWater), "salt water");
    EXPECT_EQ(panel_name(builtin, M::MoltenGlass), "molten glass");
    // Sand's overlay name is "powder"; the panel calls it by its own name.
    EXPECT_EQ(panel_name(builtin, M::Sand), "sand");
}

// Every material of `catalogue` once, each swatch inside the frame, the frame inside the picture
// and clear of the palette bar, reaching no lower than `bottom`, no two swatches overlapping, and
// a click finds the swatch it lands on.
void expect_every_material_inside_the_frame(const Catalogue& catalogue, const PanelLayout& layout,
                                            float bottom) {
    // And the tools group's three tools that are no materials.
    ASSERT_EQ(layout.swatch_count, catalogue.count + std::size(cell_tools));
    const sf::FloatRect picture(0.0f, 0.0f, PanelLayout::picture_width,
                                PanelLayout::picture_height);
    const sf::FloatRect& frame = layout.frame;
    EXPECT_TRUE(picture.contains(frame.left, frame.top));
    EXPECT_LE(frame.left + frame.width, 600.0f) << "the palette bar starts at x 600";
    EXPECT_LE(frame.top + frame.height, bottom);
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
        // Clear of the description at the foot.
        EXPECT_LE(cell.top + cell.height, layout.description_position.y);
        for (std::size_t j = i + 1; j < layout.swatch_count; ++j) {
            EXPECT_FALSE(cell.intersects(layout.swatches[j].cell)) << i << ", " << j;
        }
        const sf::Vector2f middle(cell.left + cell.width / 2, cell.top + cell.height / 2);
        if (tool) {
            // A tool is no material: a click finds the tool, and no material.
            EXPECT_EQ(layout.tool_at(middle), tool);
            EXPECT_EQ(layout.swatch_at(middle), std::nullopt);
            EXPECT_EQ(group_of(catalogue, layout.swatches[i].material), MaterialGroup::Tools);
        } else {
            EXPECT_EQ(layout.swatch_at(middle), layout.swatches[i].material);
            EXPECT_EQ(layout.tool_at(middle), std::nullopt);
        }
        // Grouped: the groups come in order.
        if (i > 0) {
            EXPECT_LE(group_of(catalogue, layout.swatches[i - 1].material),
                      group_of(catalogue, layout.swatches[i].material));
        }
    }
    EXPECT_EQ(layout.swatch_at({frame.left + 2.0f, frame.top + 2.0f}), std::nullopt);
    EXPECT_EQ(layout.swatch_at({620.0f, 340.0f}), std::nullopt);
}

TEST_F(PanelLayoutTest, EveryMaterialHasOneSwatchInsideTheFrameAndThePicture) {
    const PanelLayout layout = lay_out_panel(builtin, "");
    expect_every_material_inside_the_frame(builtin, layout, PanelLayout::usual_bottom);
    // The built-in catalogue at the usual sizes, one heading per group it has materials of.
    EXPECT_EQ(layout.metrics.line_height, PanelLayout::usual.line_height);
    std::set<MaterialGroup> groups;
    for (std::size_t m = 0; m < builtin.count; ++m) {
        groups.insert(group_of(builtin, static_cast<MaterialID>(m)));
    }
    EXPECT_EQ(layout.heading_count, groups.size());
}

// A catalogue of 64 materials lays out at the dense sizes inside the picture, for materials
// spread over the groups as the built-in ones are, all in one group, or in groups that each end
// a row with one swatch; with room for a description of two lines; and typing keeps the sizes.
TEST_F(PanelLayoutTest, SixtyFourMaterialsFitThePictureAtTheDenseSizes) {
    const auto spread = [](std::size_t) { return std::optional<MaterialGroup>(); };
    const auto one_group = [](std::size_t) { return std::optional(MaterialGroup::Powders); };
    // Seven of each group but the tools, whose three tools join their materials.
    const auto ragged = [](std::size_t m) {
        return std::optional(static_cast<MaterialGroup>(m <= 42 ? (m - 1) / 7 : 6));
    };
    const struct {
        const char* name;
        std::function<std::optional<MaterialGroup>(std::size_t)> group;
    } cases[] = {{"as the built-in ones", spread},
                 {"all powders", one_group},
                 {"ending rows with one swatch", ragged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue = built_in_like_catalogue(64);
        ASSERT_EQ(catalogue.count, 64u);
        // Air stays with the tools.
        for (std::size_t m = 1; m < catalogue.count; ++m) {
            if (const std::optional<MaterialGroup> group = c.group(m)) {
                catalogue.traits.data[m].group = *group;
            }
        }
        const PanelLayout layout = lay_out_panel(catalogue, "", 2);
        EXPECT_EQ(layout.metrics.line_height, PanelLayout::dense.line_height);
        expect_every_material_inside_the_frame(catalogue, layout, PanelLayout::dense_bottom);
        const PanelLayout narrowed = lay_out_panel(catalogue, "sa", 2);
        EXPECT_EQ(narrowed.metrics.columns, PanelLayout::dense.columns);
        ASSERT_GT(narrowed.swatch_count, 0u);
        EXPECT_EQ(narrowed.swatches[0].cell.top, layout.swatches[0].cell.top);
    }
}

TEST_F(PanelLayoutTest, TypingNarrowsToTheMatchingNamesFromTheTop) {
    const PanelLayout all = lay_out_panel(builtin, "");
    const PanelLayout salt = lay_out_panel(builtin, "salt");
    ASSERT_EQ(salt.swatch_count, 2u);
    EXPECT_EQ(salt.swatches[0].material, M::Salt);
    EXPECT_EQ(salt.swatches[1].material, M::SaltWater);
    EXPECT_EQ(salt.heading_count, 2u);
    // Narrowed, the list starts where the whole one does, and the frame shrinks to it.
    EXPECT_EQ(salt.swatches[0].cell.top, all.swatches[0].cell.top);
    EXPECT_EQ(salt.swatches[0].cell.left, all.swatches[0].cell.left);
    EXPECT_LT(salt.frame.height, all.frame.height);

    const PanelLayout none = lay_out_panel(builtin, "xyz");
    EXPECT_EQ(none.swatch_count, 0u);
    EXPECT_EQ(none.heading_count, 0u);
    EXPECT_EQ(none.swatch_at({110.0f, 62.0f}), std::nullopt);
    EXPECT_GT(none.frame.height, 0.0f);
}

// A catalogue that outgrows the picture even at the dense sizes shows a window of its rows,
// inside the picture, and the wheel's rows reach every material once, the last row last;
// scrolling stops at either end.
TEST_F(PanelLayoutTest, ACatalogueTooBigForThePictureScrolls) {
    const Catalogue catalogue = built_in_like_catalogue(200);
    const PanelLayout top = lay_out_panel(catalogue, "", 2);
    ASSERT_GT(top.scrollable_rows, 0u);
    EXPECT_EQ(top.scrolled_rows, 0u);
    EXPECT_EQ(top.metrics.line_height, PanelLayout::dense.line_height);
    std::set<std::size_t> seen;
    for (std::size_t rows = 0; rows <= top.scrollable_rows + 3; ++rows) {
        SCOPED_TRACE(rows);
        const PanelLayout layout = lay_out_panel(catalogue, "", 2, rows);
        EXPECT_EQ(layout.scrolled_rows, std::min(rows, top.scrollable_rows));
        EXPECT_EQ(layout.frame, top.frame);
        EXPECT_LE(layout.frame.top + layout.frame.height, PanelLayout::dense_bottom);
        ASSERT_GT(layout.swatch_count, 0u);
        for (std::size_t i = 0; i < layout.swatch_count; ++i) {
            const sf::FloatRect& cell = layout.swatches[i].cell;
            EXPECT_GE(cell.top, top.swatches[0].cell.top);
            EXPECT_LE(cell.top + cell.height, layout.description_position.y);
            if (!layout.swatches[i].tool) {
                seen.insert(static_cast<std::size_t>(layout.swatches[i].material));
            }
        }
    }
    EXPECT_EQ(seen.size(), catalogue.count);
    // The built-in catalogue fits: nothing to scroll.
    EXPECT_EQ(lay_out_panel(builtin, "", 1, 5).scrollable_rows, 0u);
    EXPECT_EQ(lay_out_panel(builtin, "", 1, 5).swatch_count,
              lay_out_panel(builtin, "").swatch_count);
}

}  // namespace

namespace {

// The player's program's panel offers wind after the other tools; the plain run's has no wind.
TEST(PanelLayoutWind, OnlyThePlayersPanelOffersWind) {
    const Catalogue& catalogue = *builtin_catalogue();
    EXPECT_EQ(lay_out_panel(catalogue, "wind").swatch_count, 0u);
    const PanelLayout player = lay_out_panel(catalogue, "wind", 1, 0, std::size(player_cell_tools));
    ASSERT_EQ(player.swatch_count, 1u);
    EXPECT_EQ(player.swatches[0].tool, CellTool::Wind);
    const PanelLayout all = lay_out_panel(catalogue, "", 1, 0, std::size(player_cell_tools));
    ASSERT_EQ(all.swatch_count, catalogue.count + std::size(player_cell_tools));
    EXPECT_EQ(all.swatches[all.swatch_count - 1].tool, CellTool::Wind);
    EXPECT_EQ(all.swatches[all.swatch_count - 2].tool, CellTool::Ignite);
}

}  // namespace
