/*
 * Decodes UTF-8 explicitly, because sf::String's constructor from std::string converts by locale
 * instead.
 */
#include "text/drawn_text.hpp"

sf::String drawn_text(const std::string& utf8) {
    return sf::String::fromUtf8(utf8.begin(), utf8.end());
}
