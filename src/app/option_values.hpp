#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "tools/edit.hpp"

#include <SFML/System/Vector2.hpp>

#include <optional>
#include <string>

// The values of the command line's options, read from their text: whole numbers, sizes, degrees,
// materials and the edits' cells. Each reader takes the whole text or nothing.

// A whole decimal number within [low, high]: digits only, no sign, no spaces, no other base.
std::optional<unsigned long long> parse_number(const std::string& text, unsigned long long low,
                                               unsigned long long high);

// "COLSxROWS", within the largest world.
std::optional<sf::Vector2i> parse_size(const std::string& text);

// The most decimals degrees may be written with.
constexpr int degree_decimals = 3;
// The most degrees one edit may add or take: the whole span of temperatures a particle may have.
int degree_span();
// Degrees, as "-40", "150" or "2.5": an optional minus, digits, and a fraction of at most
// degree_decimals digits, within degree_span() either way.
std::optional<float> parse_degrees(const std::string& text);

// The material of a name on the command line ("sand", "molten-glass").
std::optional<MaterialID> material_named(const std::string& name,
                                         const Catalogue& catalogue = *builtin_catalogue());
// Every material's name, one after another with a space between.
std::string all_material_names();
// The same, comma after comma, in lines of at most `width` characters after an indent of `indent`
// (which the lines leave out), each line ending in a newline.
std::string material_name_lines(std::size_t indent, std::size_t width);

// The edits' values: each gives the edit's tool, material and cells with the brush's size; the
// brush's shape and replace are the caller's.
// MATERIAL is a name of `catalogue`.
std::optional<Edit> parse_paint(const std::string& text,  // MATERIAL:COL,ROW,SIZE
                                const Catalogue& catalogue = *builtin_catalogue());
std::optional<Edit> parse_line(const std::string& text,  // MATERIAL:X0,Y0,X1,Y1,SIZE
                               const Catalogue& catalogue = *builtin_catalogue());
std::optional<Edit> parse_rect(const std::string& text,  // MATERIAL:X0,Y0,X1,Y1
                               const Catalogue& catalogue = *builtin_catalogue());
std::optional<Edit> parse_fill(const std::string& text,  // MATERIAL:X,Y
                               const Catalogue& catalogue = *builtin_catalogue());
std::optional<Edit> parse_heat(const std::string& text);    // DEGREES:X,Y,SIZE
std::optional<Edit> parse_ignite(const std::string& text);  // X,Y,SIZE
