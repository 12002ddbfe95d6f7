#pragma once

#include "browser/browser_model.hpp"
#include "browser/thumbnails.hpp"
#include "catalogue/catalogue.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A browser of scene files over the picture: a grid of thumbnails drawn from the files, each with
// its name and date under it, narrowed by what is typed. Arrows or a click select, Enter or a
// click opens, the wheel scrolls. It serves the scenes (Ctrl+O) and the stamp library (K) alike;
// the session decides what opening a file does, and Escape (the session's) closes it.
class SceneBrowser {
public:
    // The grid in picture units: the frame, and tiles of a thumbnail with two lines under it.
    static constexpr float frame_left = 16.0f;
    static constexpr float frame_top = 14.0f;
    static constexpr float frame_width = 608.0f;
    static constexpr float frame_height = 332.0f;
    static constexpr float grid_top = 52.0f;
    static constexpr float tile_width = 118.0f;
    static constexpr float tile_height = 92.0f;
    static constexpr int per_row = 5;
    static constexpr int rows_fit = 3;
    static constexpr int thumbnail_width = 108;
    static constexpr int thumbnail_height = 54;

    SceneBrowser(const sf::Font& font, std::shared_ptr<const Catalogue> catalogue);

    // Opens over `entries` with `title` at its top. A key that types a letter and opens the browser
    // (K) names it as `opening_letter`: the letter its press types next is not taken as typed.
    void open(const std::string& title, std::vector<BrowserEntry> entries,
              char opening_letter = '\0');
    void close() { shown = false; }
    bool is_open() const { return shown; }

    // What an event did: nothing the session must answer, a file chosen, or the browser closed.
    struct Outcome {
        std::optional<std::string> chosen;
        bool closed = false;
    };
    // Answers a key, a typed character, a button or the wheel; `pointer` is in picture units.
    Outcome handle(const sf::Event& event, sf::Vector2f pointer);

    const BrowserModel& model() const { return list; }
    // The shown entry whose tile holds `point`, as an index into model().shown().
    std::optional<std::size_t> tile_at(sf::Vector2f point) const;
    // Where the tile of shown entry `index` lies, whether or not it is scrolled into view.
    sf::Vector2f tile_position(std::size_t index) const;

    // Draws the browser while it is open, the tiles in view with their pictures from `thumbnails`,
    // which decodes each file the first time its tile shows.
    void draw(sf::RenderTarget& target, ThumbnailCache& thumbnails) const;

private:
    // Sets the filter line's text from what is typed.
    void show_typed();

    const sf::Font& font;
    std::shared_ptr<const Catalogue> catalogue;
    bool shown = false;
    // The opening key's letter, until its typed character has come or another key is pressed.
    char letter_to_pass = '\0';
    BrowserModel list;
    // Drawing places the tiles' parts; the browser shown stays the same.
    sf::RectangleShape frame;
    mutable sf::RectangleShape tile_back;
    mutable sf::RectangleShape selection;
    sf::Text title_text;
    sf::Text filter_text;
    sf::Text empty_text;
    mutable sf::Text unopened_text;
    // One name and one date for each entry, made when the browser opens.
    mutable std::vector<sf::Text> names;
    mutable std::vector<sf::Text> dates;
    mutable sf::Sprite picture;
};
