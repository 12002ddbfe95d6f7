/*
 * Lays the entries of a BrowserModel out as a grid of tiles and turns window events into changes
 * of that model. Opening builds the name and date texts once; after that, events alter the model
 * and drawing reads it. Drawing and hit testing walk the same range of shown entries and place
 * tiles through tile_position, so a click lands on the tile seen there. Tiles are numbered by
 * their place in shown(), but names and dates by their place in entries(), so drawing translates
 * one into the other.
 */
#include "browser/scene_browser.hpp"

#include "text/drawn_text.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cctype>
#include <utility>

namespace {

const sf::Color frame_colour(20, 20, 24, 235);
const sf::Color tile_colour(45, 45, 52, 255);
const sf::Color selected_colour(255, 210, 60, 255);

// The name without its .silt, shortened with "..." until it fits under its thumbnail.
void fit_name(sf::Text& text, std::string name) {
    const std::string extension = ".silt";
    // The strict comparison keeps a file named just ".silt" from ending up with an empty name.
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        name.resize(name.size() - extension.size());
    }
    text.setString(drawn_text(name));
    const float room = static_cast<float>(SceneBrowser::thumbnail_width);
    // Letters differ in width, so the text is measured again after each one dropped, dots
    // included. One remaining character ends the loop even if it is still too wide.
    while (text.getLocalBounds().width > room && name.size() > 1) {
        name.pop_back();
        text.setString(drawn_text(name + "..."));
    }
}

}  // namespace

// The font is held by reference here and by pointer in each sf::Text, so it must outlive the
// browser.
SceneBrowser::SceneBrowser(const sf::Font& font, std::shared_ptr<const Catalogue> catalogue)
    : font(font),
      catalogue(std::move(catalogue)),
      title_text("", font, 14),
      filter_text("", font, 12),
      empty_text("", font, 12),
      unopened_text("cannot be opened", font, 11) {
    frame.setPosition(frame_left, frame_top);
    frame.setSize({frame_width, frame_height});
    frame.setFillColor(frame_colour);
    frame.setOutlineColor(sf::Color(200, 200, 200, 255));
    frame.setOutlineThickness(1.0f);
    tile_back.setSize({static_cast<float>(thumbnail_width), static_cast<float>(thumbnail_height)});
    tile_back.setFillColor(tile_colour);
    // The outline grows outward: 114 by 88 with 2 on each side covers 118 by 92, exactly one tile.
    selection.setSize({tile_width - 4.0f, tile_height - 4.0f});
    selection.setFillColor(sf::Color::Transparent);
    selection.setOutlineColor(selected_colour);
    selection.setOutlineThickness(2.0f);
    title_text.setPosition(frame_left + 8.0f, frame_top + 6.0f);
    filter_text.setPosition(frame_left + 8.0f, frame_top + 24.0f);
    filter_text.setFillColor(sf::Color(190, 190, 190, 255));
    empty_text.setPosition(frame_left + 8.0f, grid_top + 8.0f);
    unopened_text.setFillColor(sf::Color(255, 120, 120, 255));
}

void SceneBrowser::open(const std::string& title, std::vector<BrowserEntry> entries,
                        char opening_letter) {
    // The entries are moved into the model, so the code below reads them back from there and not
    // from the parameter.
    list.open(std::move(entries));
    shown = true;
    // Set on each opening, so a letter still awaited from an earlier one is dropped.
    letter_to_pass = opening_letter;
    title_text.setString(drawn_text(title));
    // The texts are found by entry index and must match the new list one for one.
    names.clear();
    dates.clear();
    for (const BrowserEntry& entry : list.entries()) {
        names.emplace_back("", font, 11);
        fit_name(names.back(), entry.name);
        dates.emplace_back(drawn_text(entry.date), font, 10);
        dates.back().setFillColor(sf::Color(170, 170, 170, 255));
    }
    // Can be settled now: a filter leaves nothing to show either because there were no entries at
    // all or because no name matches, and typing does not change which.
    empty_text.setString(list.entries().empty() ? "nothing here yet" : "no name holds that");
    show_typed();
}

void SceneBrowser::show_typed() {
    filter_text.setString(drawn_text("type to filter: " + list.typed() +
                                     "_    arrows or a click select, Enter opens, "
                                     "Escape closes"));
}

sf::Vector2f SceneBrowser::tile_position(std::size_t index) const {
    const std::size_t row = index / per_row;
    const std::size_t column = index % per_row;
    // Subtracted as floats because rows scrolled off the top give a negative number, which an
    // unsigned type would wrap. With top row 1, index 7 is row 1, column 2, so it lies at x = 16 +
    // 8 + 2 * 118 = 260 and y = 52.
    const float rows_up = static_cast<float>(row) - static_cast<float>(list.top_row());
    return {frame_left + 8.0f + static_cast<float>(column) * tile_width,
            grid_top + rows_up * tile_height};
}

std::optional<std::size_t> SceneBrowser::tile_at(sf::Vector2f point) const {
    const std::size_t first = list.top_row() * per_row;
    // The last page may be part filled: with 17 shown and top row 1, the range is 5 up to but not
    // including 17, not 20.
    const std::size_t end = std::min(list.shown().size(), first + per_row * rows_fit);
    for (std::size_t k = first; k < end; ++k) {
        // The right and lower edges are left out, so a point on a shared edge belongs to one tile
        // only.
        const sf::Vector2f at = tile_position(k);
        if (point.x >= at.x && point.x < at.x + tile_width && point.y >= at.y &&
            point.y < at.y + tile_height) {
            return k;
        }
    }
    return std::nullopt;
}

SceneBrowser::Outcome SceneBrowser::handle(const sf::Event& event, sf::Vector2f pointer) {
    Outcome outcome;
    // With nothing shown there is no selected entry, so Enter leaves the outcome empty and the
    // browser open.
    const auto chosen = [&] {
        if (const BrowserEntry* entry = list.selected_entry()) {
            outcome.chosen = entry->path;
        }
    };
    switch (event.type) {
        case sf::Event::TextEntered:
            // The key press that opened the browser is followed by its typed character, which
            // would otherwise start the filter with "k". The typed side is lowered, so Shift makes
            // no difference, but the opening letter itself must be given in lower case.
            if (letter_to_pass != '\0' &&
                std::tolower(static_cast<int>(event.text.unicode)) == letter_to_pass) {
                letter_to_pass = '\0';
                break;
            }
            list.type(event.text.unicode);
            show_typed();
            break;
        case sf::Event::KeyPressed:
            letter_to_pass = '\0';
            switch (event.key.code) {
                case sf::Keyboard::BackSpace:
                    list.erase_letter();
                    show_typed();
                    break;
                case sf::Keyboard::Enter:
                    chosen();
                    break;
                case sf::Keyboard::Left:
                    list.move(-1, 0, per_row);
                    break;
                case sf::Keyboard::Right:
                    list.move(1, 0, per_row);
                    break;
                case sf::Keyboard::Up:
                    list.move(0, -1, per_row);
                    break;
                case sf::Keyboard::Down:
                    list.move(0, 1, per_row);
                    break;
                default:
                    break;
            }
            // Runs after any key, so one pressed after the wheel has scrolled the selection away
            // brings it back into view.
            list.keep_in_view(per_row, rows_fit);
            break;
        case sf::Event::MouseButtonPressed:
            // One click both selects and chooses. A click inside the frame that hits no tile does
            // nothing; one outside the frame closes the browser.
            if (const std::optional<std::size_t> tile = tile_at(pointer)) {
                list.select(*tile);
                chosen();
            } else if (!frame.getGlobalBounds().contains(pointer)) {
                outcome.closed = true;
            }
            break;
        case sf::Event::MouseWheelScrolled:
            if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel) {
                // Only the sign of the delta counts: each wheel event moves one row, and the
                // selection stays put.
                list.scroll(event.mouseWheelScroll.delta > 0 ? -1 : 1, per_row, rows_fit);
            }
            break;
        default:
            break;
    }
    // The browser hides itself on either outcome, so the caller need not call close() after one.
    if (outcome.closed || outcome.chosen) {
        shown = false;
    }
    return outcome;
}

void SceneBrowser::draw(sf::RenderTarget& target, ThumbnailCache& thumbnails) const {
    if (!shown) {
        return;
    }
    target.draw(frame);
    target.draw(title_text);
    target.draw(filter_text);
    const std::vector<std::size_t>& visible = list.shown();
    if (visible.empty()) {
        target.draw(empty_text);
        return;
    }
    const std::size_t first = list.top_row() * per_row;
    const std::size_t end = std::min(visible.size(), first + per_row * rows_fit);
    // The count rises as soon as a tile's file is decoded, which makes the comparison below false
    // for the remaining tiles. A file that fails to open counts as well.
    const std::size_t decodes_before = thumbnails.decoded();
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t entry = visible[k];
        const sf::Vector2f at = tile_position(k);
        const sf::Vector2f box(at.x + 3.0f, at.y + 3.0f);
        tile_back.setPosition(box);
        target.draw(tile_back);
        // One file is decoded a frame, so that a page of large scenes keeps the frames short; the
        // tiles still to come show their empty box meanwhile.
        const Thumbnail* made = thumbnails.find(list.entries()[entry], *catalogue,
                                                thumbnails.decoded() == decodes_before);
        if (made != nullptr && made->opened) {
            const Thumbnail& thumbnail = *made;
            // Passing true resets the sprite's rectangle to this texture's size; otherwise it
            // would keep that of the tile drawn before. The sprite only points to the texture,
            // which the cache owns.
            picture.setTexture(thumbnail.texture, true);
            // Centred in its box.
            picture.setPosition(
                box.x +
                    static_cast<float>(thumbnail_width - static_cast<int>(thumbnail.size.x)) / 2.0f,
                box.y + static_cast<float>(thumbnail_height - static_cast<int>(thumbnail.size.y)) /
                            2.0f);
            target.draw(picture);
        } else if (made != nullptr) {
            // The file was tried and failed; a null pointer, by contrast, means it has not been
            // tried yet and leaves the box empty.
            unopened_text.setPosition(box.x + 4.0f, box.y + 20.0f);
            target.draw(unopened_text);
        }
        names[entry].setPosition(box.x, box.y + static_cast<float>(thumbnail_height) + 2.0f);
        target.draw(names[entry]);
        dates[entry].setPosition(box.x, box.y + static_cast<float>(thumbnail_height) + 17.0f);
        target.draw(dates[entry]);
        // Both sides are places in shown(), not in entries().
        if (list.selected() == k) {
            selection.setPosition(at.x + 1.0f, at.y + 1.0f);
            target.draw(selection);
        }
    }
}
