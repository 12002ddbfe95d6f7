// Every text and square of the panels over the picture lies inside its box: the key guide's rows,
// the material panel's names and descriptions, the status line, whatever the table, the filter or
// the message; and the boxes keep clear of each other and of the palette bar.

#include "guide/key_guide.hpp"
#include "guide/start_hint.hpp"
#include "heat_legend/heat_legend.hpp"
#include "overlay/overlay.hpp"
#include "overlay/player_overlay.hpp"
#include "panel/material_panel.hpp"
#include "panel/panel_layout.hpp"
#include "sand/particle_simulation.hpp"
#include "session/bindings.hpp"
#include "session/frame_drawing.hpp"
#include "session/session.hpp"
#include "status/status_line.hpp"
#include "support/built_in_like.hpp"
#include "support/catalogue.hpp"
#include "ui/palette.hpp"
#include "ui/timeline_strip.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

const sf::FloatRect picture(0.0f, 0.0f, 640.0f, 360.0f);

bool inside(const sf::FloatRect& inner, const sf::FloatRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// The box within its one-unit frame.
sf::FloatRect within_edge(const sf::FloatRect& box) {
    return {box.left + 1.0f, box.top + 1.0f, box.width - 2.0f, box.height - 2.0f};
}

std::string describe(const sf::FloatRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" +
           std::to_string(r.left + r.width) + ", " + std::to_string(r.top + r.height) + ")";
}

// The palette bar's squares with their selection band, 3 units wide, in the 640 by 360 picture.
std::vector<sf::FloatRect> palette_squares() {
    std::vector<sf::FloatRect> squares;
    const float side = static_cast<float>(palette_square_size);
    const float pad = static_cast<float>(palette_padding);
    const float count = static_cast<float>(classic_palette_size);
    const float top = (360.0f - ((side + pad) * count + pad)) / 2.0f + pad;
    for (std::size_t i = 0; i < classic_palette_size; ++i) {
        squares.push_back({640.0f - side - pad - 3.0f,
                           top + (side + pad) * static_cast<float>(i) - 3.0f, side + 6.0f,
                           side + 6.0f});
    }
    return squares;
}

class TextBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};

// The guide of today's table, and of tables with many more rows than it (other keys to come):
// each text inside the panel, none over another, the panel inside the picture and beside the
// palette bar, whose squares stay whole.
TEST_F(TextBoxes, EveryLineOfTheKeyGuideLiesInsideItsPanel) {
    GuideLines longer = guide_lines();
    for (std::size_t i = 0; i < 12; ++i) {
        longer.emplace_back("Shift+Backspace", "one more key, and a line on what it does");
    }
    for (const GuideLines& rows : {guide_lines(), longer}) {
        SCOPED_TRACE(rows.size());
        const KeyGuide guide(arial, rows);
        const sf::FloatRect panel = guide.panel_bounds();
        EXPECT_TRUE(inside(panel, picture));
        for (const sf::FloatRect& square : palette_squares()) {
            EXPECT_FALSE(panel.intersects(square)) << describe(square);
        }
        const std::vector<sf::FloatRect> boxes = guide.text_boxes();
        ASSERT_EQ(boxes.size(), 1 + 2 * rows.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inside(boxes[i], within_edge(panel))) << i << ": " << describe(boxes[i]);
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
            }
        }
    }
}

// The player's guide, its keys and effects wrapped in columns: today's table at a size that
// reads at the window's first size, six rows more a size smaller, and a longer table too, each
// text inside the panel and none over another.
TEST_F(TextBoxes, EveryLineOfThePlayersWrappedGuideLiesInsideItsPanel) {
    const auto more = [](std::size_t extra) {
        GuideLines rows = guide_lines();
        for (std::size_t i = 0; i < extra; ++i) {
            rows.emplace_back("Ctrl+Shift+S", "one more key, and a line on what it does");
        }
        return rows;
    };
    const std::pair<GuideLines, unsigned> cases[] = {
        {guide_lines(), 10}, {more(6), 9}, {more(12), 8}};
    for (const auto& [rows, smallest] : cases) {
        SCOPED_TRACE(rows.size());
        KeyGuide guide(arial, rows);
        guide.wrap_rows();
        EXPECT_GE(guide.row_size(), smallest);
        const sf::FloatRect panel = guide.panel_bounds();
        const std::vector<sf::FloatRect> boxes = guide.text_boxes();
        ASSERT_EQ(boxes.size(), 1 + 2 * rows.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inside(boxes[i], within_edge(panel))) << i << ": " << describe(boxes[i]);
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
            }
        }
    }
}

// Whatever is typed, every name, heading and description the panel may show lies inside its
// frame, and each name beside its square inside its swatch; the longest descriptions wrap rather
// than run past it. For the built-in catalogue, and for one of 64 materials at the dense sizes.
TEST_F(TextBoxes, EveryTextOfTheMaterialPanelLiesInsideItsFrame) {
    const std::shared_ptr<const Catalogue> catalogues[] = {
        builtin_catalogue(), std::make_shared<const Catalogue>(built_in_like_catalogue(64))};
    for (const std::shared_ptr<const Catalogue>& catalogue : catalogues) {
        SCOPED_TRACE(std::to_string(catalogue->count) + " materials");
        MaterialPanel panel(arial, catalogue);
        panel.open();
        EXPECT_GE(panel.description_lines(), 2u) << "fire's line is wider than the frame";
        std::vector<std::string> filters = {"", "salt", "xyz", "fire and", "wwwwwwwwwwwwwwww"};
        for (char c = 'a'; c <= 'z'; ++c) {
            filters.push_back(std::string(1, c));
        }
        for (const std::string& typed : filters) {
            SCOPED_TRACE("typed: " + typed);
            panel.open();
            for (char c : typed) {
                panel.type(static_cast<std::uint32_t>(c));
            }
            const PanelLayout& layout = panel.layout();
            const sf::FloatRect frame = layout.frame;
            EXPECT_TRUE(inside(frame, picture));
            for (const sf::FloatRect& square : palette_squares()) {
                EXPECT_FALSE(frame.intersects(square));
            }
            const std::vector<sf::FloatRect> boxes = panel.text_bounds();
            for (const sf::FloatRect& box : boxes) {
                EXPECT_TRUE(inside(box, within_edge(frame))) << describe(box);
            }
            // The headings keep left of the swatches.
            for (std::size_t i = 0; i < layout.heading_count; ++i) {
                const sf::FloatRect& heading = boxes[2 + i];
                EXPECT_LE(heading.left + heading.width,
                          layout.headings[i].position.x + layout.metrics.heading_width)
                    << describe(heading);
            }
            // The typed text, the hint and the headings come first, then a name per swatch,
            // which keeps between its square and the next swatch.
            const std::size_t first_name = 2 + layout.heading_count;
            ASSERT_GE(boxes.size(), first_name + layout.swatch_count);
            for (std::size_t i = 0; i < layout.swatch_count; ++i) {
                const sf::FloatRect& cell = layout.swatches[i].cell;
                const sf::FloatRect& name = boxes[first_name + i];
                EXPECT_GE(name.left, cell.left + layout.metrics.swatch_side) << describe(name);
                EXPECT_LE(name.left + name.width, cell.left + cell.width)
                    << describe(name) << " in " << describe(cell);
            }
        }
    }
}

TEST_F(TextBoxes, TheStatusLineKeepsItsTextInsideItsBackingInsideThePicture) {
    StatusLine status(arial);
    for (const std::string& message :
         {std::string("saved siltbox-20270102-153000.png"), std::string("undone: 99 steps left"),
          std::string("cannot save screenshot: ") + std::string(300, 'W'),
          std::string("opened caf\xc3\xa9 \xc3\x89t\xc3\xa9 jqgy.silt")}) {
        SCOPED_TRACE(message);
        status.show(message);
        const sf::FloatRect backing = status.backing_bounds();
        EXPECT_TRUE(inside(backing, picture)) << describe(backing);
        EXPECT_TRUE(inside(status.text_bounds(), backing)) << describe(status.text_bounds());
        EXPECT_LE(backing.top + backing.height, 26.0f) << "the guide's panel starts at y 26";
    }
}

// The session's frame with the material panel open and a message showing: the message waits
// while the panel covers its place (nothing drawn across the panel's edge, its time not running
// out) and comes back once the panel closes; no brush frame shows through the panel, though the
// pointer is over the grid.
TEST_F(TextBoxes, WithThePanelOpenTheStatusLineWaitsAndTheBrushFrameIsHidden) {
    sf::RenderWindow window(sf::VideoMode(640, 360), "Siltbox");
    Session session(window, arial, ParticleSimulation(sf::Vector2i(64, 32)), std::nullopt, false,
                    true);
    FrameDrawing frame(arial);
    session.mouse_pos = {300, 150};
    session.status.show("saved siltbox-20270102-153000.silt");
    const auto draw = [&] {
        frame.draw(session, 60);
        sf::Texture shown;
        shown.create(640, 360);
        shown.update(window);
        return shown.copyToImage();
    };
    const auto red_pixels = [](const sf::Image& image) {
        int red = 0;
        for (unsigned y = 0; y < 288; ++y) {
            for (unsigned x = 0; x < 576; ++x) {
                red += image.getPixel(x, y) == sf::Color(255, 0, 0);
            }
        }
        return red;
    };
    // Bright pixels of the message's text, in its place at the top of the picture.
    const auto message_lit = [](const sf::Image& image) {
        int lit = 0;
        for (unsigned y = 4; y < 24; ++y) {
            for (unsigned x = 8; x < 300; ++x) {
                const sf::Color c = image.getPixel(x, y);
                lit += c.r + c.g + c.b > 600;
            }
        }
        return lit;
    };
    const sf::Image without_panel = draw();
    EXPECT_GT(red_pixels(without_panel), 0) << "the brush frame over the grid";
    EXPECT_GT(message_lit(without_panel), 20);

    session.panel.open();
    session.status.hold(true);
    const sf::Image with_panel = draw();
    EXPECT_EQ(red_pixels(with_panel), 0);
    EXPECT_FALSE(session.status.visible());
    // The panel's grey edge runs whole along its top and bottom, and nothing bright lies over
    // its top edge where the message would be.
    const sf::FloatRect panel = session.panel.layout().frame;
    const unsigned edge_bottom = static_cast<unsigned>(panel.top + panel.height) - 1;
    for (unsigned x = 20; x < 580; x += 7) {
        EXPECT_EQ(with_panel.getPixel(x, 16), sf::Color(160, 160, 160)) << x;
        EXPECT_EQ(with_panel.getPixel(x, edge_bottom), sf::Color(160, 160, 160)) << x;
    }
    // Held for longer than a message lasts, it is still there once the panel closes.
    sf::sleep(sf::seconds(StatusLine::shown_seconds + 0.2f));
    session.panel.close();
    session.status.hold(false);
    EXPECT_TRUE(session.status.visible());
    EXPECT_GT(message_lit(draw()), 20);
}

// The heat view's key lies below the grid, between the general text, whatever material is
// selected and however large its figures, and the cell text at x 450; its figures and caption
// inside it, apart from each other, each figure under its mark.
TEST_F(TextBoxes, TheHeatViewsKeyLiesBetweenTheOverlayTextsBelowTheGrid) {
    const HeatLegend legend(arial);
    const sf::FloatRect box = legend.bounds();
    EXPECT_TRUE(inside(box, {0.0f, 288.0f, 450.0f, 72.0f})) << describe(box);
    const Catalogue& catalogue = *builtin_catalogue();
    for (std::size_t i = 0; i < catalogue.count; ++i) {
        const std::string& identifier = catalogue.material(static_cast<MaterialID>(i)).identifier;
        sf::Text general(
            compose_general_info("paused\n", identifier, "temperature", 1000, 135, 165888), arial,
            15);
        general.setPosition(15.0f, 268.0f);
        EXPECT_FALSE(general.getGlobalBounds().intersects(box))
            << identifier << ": " << describe(general.getGlobalBounds());
    }
    std::vector<sf::FloatRect> parts = {legend.strip_bounds(), legend.caption_bounds()};
    for (std::size_t i = 0; i < HeatLegend::mark_count; ++i) {
        const sf::FloatRect figure = legend.figure_bounds(i);
        EXPECT_NEAR(figure.left + figure.width / 2.0f, legend.mark_x(i), 1.5f) << i;
        parts.push_back(figure);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(inside(parts[i], box)) << i;
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(parts[i].intersects(parts[j])) << i << " and " << j;
        }
    }
}

// The player's program's texts below the world: the general lines, whatever material or tool is
// chosen and however large the figures, left of the heat key; the cell's lines, whatever the
// material, between the key and the palette bar; the timeline strip and its line below the key,
// right of the general lines; all above the picture's foot. The first start's hint lies high in
// the world's area below the status line, its text inside its box.
TEST_F(TextBoxes, ThePlayersTextsLieInTheBandBelowTheWorldClearOfEachOther) {
    using P = PlayerOverlayPlace;
    const HeatLegend legend(arial);
    const Catalogue& catalogue = *builtin_catalogue();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < catalogue.count; ++i) {
        names.push_back(panel_name(catalogue, static_cast<MaterialID>(i)));
    }
    std::vector<std::string> chosen = names;
    for (const CellTool tool : cell_tools) {
        chosen.push_back(cell_tool_status(tool));
    }
    // A letter may reach a unit left of where its text starts ("w").
    const sf::FloatRect general_room(P::general_left - 2.0f, 288.0f,
                                     P::general_right - P::general_left + 2.0f, P::bottom - 288.0f);
    const sf::FloatRect cell_room(P::cell_left - 2.0f, 288.0f, P::cell_right - P::cell_left + 2.0f,
                                  P::bottom - 288.0f);
    // The widest figures: a fast machine without a frame limit, and the highest limit reached.
    for (const std::string& name : chosen) {
        for (const int limit : {0, 135}) {
            PlayerInfo info;
            info.paused = true;
            info.chosen = name;
            info.round_brush = false;
            info.brush_size = 50;
            info.replace = true;
            info.heat_view = true;
            info.rate = 960;
            info.fps = limit == 0 ? 10000 : limit;
            info.frame_limit = limit;
            info.particles = 165888;
            sf::Text general(compose_player_info(info), arial, P::text_size);
            general.setPosition(P::general_left, P::top);
            EXPECT_TRUE(inside(general.getGlobalBounds(), general_room))
                << name << ": " << describe(general.getGlobalBounds());
            EXPECT_FALSE(general.getGlobalBounds().intersects(legend.bounds())) << name;
        }
    }
    for (const std::string& name : names) {
        const std::string lines = compose_player_cell_info(name, -273.0f);
        sf::Text cell(sf::String::fromUtf8(lines.begin(), lines.end()), arial, P::text_size);
        cell.setPosition(P::cell_left, P::top);
        EXPECT_TRUE(inside(cell.getGlobalBounds(), cell_room))
            << name << ": " << describe(cell.getGlobalBounds());
    }

    TimelineStrip strip(arial);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    strip.draw(target, 99999000, 99999999, 99990000, TimelineStrip::below_world);
    const StripPlace& place = TimelineStrip::below_world;
    // The span with its frame, and the mark, which reaches 3 units past it above and below.
    const sf::FloatRect span(place.left - 2.0f, place.top - 3.0f, place.width + 4.0f,
                             place.height + 6.0f);
    const sf::FloatRect band(P::general_right, 288.0f, P::cell_left - P::general_right, 72.0f);
    for (const sf::FloatRect& part : {span, strip.label_bounds()}) {
        EXPECT_TRUE(inside(part, band)) << describe(part);
        EXPECT_FALSE(part.intersects(legend.bounds())) << describe(part);
    }

    const StartHint hint(arial);
    EXPECT_TRUE(inside(hint.text_bounds(), hint.box_bounds()));
    EXPECT_TRUE(inside(hint.box_bounds(), {0.0f, 0.0f, StartHint::area_width, 288.0f}));
    EXPECT_GE(hint.box_bounds().top, StatusLine::margin + StatusLine::height);
}

}  // namespace
