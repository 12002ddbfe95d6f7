#pragma once

#include <SFML/System/String.hpp>

#include <string>

// UTF-8 text as the window draws it: each character decoded, "é" one character rather than two
// bytes read as Latin-1.
sf::String drawn_text(const std::string& utf8);
