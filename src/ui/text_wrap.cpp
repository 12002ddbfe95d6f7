#include "ui/text_wrap.hpp"

#include <SFML/Graphics/Text.hpp>

namespace {

float width_of(sf::Text& measure, const sf::String& line) {
    measure.setString(line);
    return measure.getLocalBounds().width;
}

}  // namespace

sf::String wrap_to_width(const sf::String& text, const sf::Font& font, unsigned character_size,
                         float width) {
    sf::Text measure("", font, character_size);
    sf::String wrapped;
    sf::String line;
    // Where the line could be broken last: the space before its last word.
    std::size_t last_space = sf::String::InvalidPos;
    for (std::size_t i = 0; i < text.getSize(); ++i) {
        const sf::Uint32 c = text[i];
        if (c == '\n') {
            wrapped += line + sf::String("\n");
            line.clear();
            last_space = sf::String::InvalidPos;
            continue;
        }
        line += sf::String(c);
        if (c == ' ') {
            last_space = line.getSize() - 1;
        }
        // Broken until what is left fits: at the last space, else before the last character.
        while (line.getSize() > 1 && width_of(measure, line) > width) {
            if (last_space != sf::String::InvalidPos && last_space > 0) {
                // The words before the space make the line; the space itself is dropped.
                wrapped += line.substring(0, last_space) + sf::String("\n");
                line = line.substring(last_space + 1);
            } else {
                // One word wider than the line: broken before the character that overflowed.
                wrapped += line.substring(0, line.getSize() - 1) + sf::String("\n");
                line = line.substring(line.getSize() - 1);
            }
            last_space = sf::String::InvalidPos;
        }
    }
    return wrapped + line;
}

std::size_t wrap_at_spaces(sf::Text& text, float width) {
    const sf::String whole = text.getString();
    sf::String wrapped;
    sf::String line;
    std::size_t lines = 1;
    std::size_t start = 0;
    while (start < whole.getSize()) {
        std::size_t end = whole.find(" ", start);
        if (end == sf::String::InvalidPos) {
            end = whole.getSize();
        }
        const sf::String word = whole.substring(start, end - start);
        const sf::String longer = line.isEmpty() ? word : line + " " + word;
        text.setString(longer);
        if (!line.isEmpty() && text.getLocalBounds().width > width) {
            wrapped += line + "\n";
            ++lines;
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    text.setString(wrapped + line);
    return lines;
}
