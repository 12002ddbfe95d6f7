// Draws texts with the program's font into a picture of its own, for the end-to-end tests to
// hold the window's texts to: each text in white on black at a whole pixel, as sharp as the font
// draws it at that size. A text of several lines (split at "\n") is drawn line by line, each where
// the font's line spacing puts it, as a text of several lines is. Writes the picture as a PNG and
// prints each line's bounds, a line each: "LEFT TOP RIGHT BOTTOM", whole pixels around it.
//
//     text_probe FONT OUT.png WIDTH HEIGHT [SIZE X Y TEXT]...

#include <SFML/Graphics.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 5) % 4 != 0) {
        std::fprintf(stderr, "usage: text_probe FONT OUT.png WIDTH HEIGHT [SIZE X Y TEXT]...\n");
        return 2;
    }
    sf::Font font;
    if (!font.loadFromFile(argv[1])) {
        return 1;
    }
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(std::atoi(argv[3])),
                       static_cast<unsigned>(std::atoi(argv[4])))) {
        return 1;
    }
    target.clear(sf::Color::Black);
    for (int i = 5; i < argc; i += 4) {
        const unsigned size = static_cast<unsigned>(std::atoi(argv[i]));
        const std::string all = argv[i + 3];
        std::size_t start = 0;
        for (int line = 0; start <= all.size(); ++line) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos) {
                end = all.size();
            }
            const std::string utf8 = all.substr(start, end - start);
            start = end + 1;
            sf::Text text(sf::String::fromUtf8(utf8.begin(), utf8.end()), font, size);
            text.setFillColor(sf::Color::White);
            text.setPosition(static_cast<float>(std::atoi(argv[i + 1])),
                             static_cast<float>(std::atoi(argv[i + 2])) +
                                 font.getLineSpacing(size) * static_cast<float>(line));
            target.draw(text);
            const sf::FloatRect b = text.getGlobalBounds();
            std::printf("%d %d %d %d\n", static_cast<int>(std::floor(b.left)),
                        static_cast<int>(std::floor(b.top)),
                        static_cast<int>(std::ceil(b.left + b.width)),
                        static_cast<int>(std::ceil(b.top + b.height)));
        }
    }
    target.display();
    return target.getTexture().copyToImage().saveToFile(argv[2]) ? 0 : 1;
}
