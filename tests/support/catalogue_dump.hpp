/*
 * Turns a catalogue into one string that a test can compare with another, so that a difference
 * shows as readable text. The work runs from the whole to its parts: behaviors come first, then
 * materials, then reactions, each row built by its own function, which leaves floats, optional
 * values and sets of materials to the small helpers above it. Nothing is kept between calls, and
 * the text follows the order of the tables, so the same reactions in another order give another
 * text.
 */
#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

// Every field of a catalogue as text, a line a material and a line a reaction, numbers written
// to every bit they hold: two catalogues that write the same text are the same value.
namespace catalogue_dump {

// The %a form writes a float's binary value in hexadecimal, and widening to double is exact, so
// neighbouring floats stay apart where six decimals could merge them: 0.5 reads 0x1p-1 with glibc.
inline std::string number(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}
// A missing value becomes a lone dash, which no number is written as, so it stays distinct from
// zero.
inline std::string maybe(const std::optional<float>& value) {
    return value ? number(*value) : "-";
}
// Tries every number up to the capacity, not just the catalogue's count, so a member past the
// count still shows. An empty set gives {}.
inline std::string set(const Catalogue& catalogue, const MaterialSet& materials) {
    std::string text = "{";
    for (std::size_t m = 0; m < material_capacity; ++m) {
        if (materials.contains(static_cast<MaterialID>(m))) {
            // The size is above 1 once a name follows the brace, so only later names get a space
            // before them.
            text += (text.size() > 1 ? " " : "") + std::string(catalogue.traits.data[m].name);
        }
    }
    return text + "}";
}

// Fields are listed by hand: one added to Material or MaterialTraits must be added here too, or
// catalogues differing only in it would read the same.
inline std::string material(const Catalogue& c, std::size_t m) {
    const Material& x = c.materials.data[m];
    const MaterialTraits& t = c.traits.data[m];
    const auto name = [&](MaterialID id) { return std::string(c.name(id)); };
    // Enumerations are written as their integer values, so renumbering the enumerators changes the
    // text.
    std::string line =
        std::to_string(m) + " " + t.name + " | " + x.identifier + " moves " +
        std::to_string(static_cast<int>(x.behavior)) + " density " + number(x.density) + " above " +
        number(x.state_change_high_temp) + " " + name(x.state_change_high_new) + " below " +
        number(x.state_change_low_temp) + " " + name(x.state_change_low_new) + " color " +
        std::to_string(x.base_color.r) + "," + std::to_string(x.base_color.g) + "," +
        std::to_string(x.base_color.b) + "," + std::to_string(x.base_color.a) + " spread " +
        std::to_string(x.color_offset) + " paint " + number(x.paint_temp);
    line += " natural " + number(x.natural.conducts) + " " + number(x.natural.holds) + " " +
            std::to_string(x.natural.spreads) + " " + maybe(x.natural.above_temp) + " " +
            maybe(x.natural.below_temp) + " paint " + maybe(x.natural.paint_temp) + " burnt " +
            number(x.natural.burnt_residue) + " " + name(x.natural.burnt_otherwise);
    line += " | state " + std::to_string(static_cast<int>(t.state_use)) + " burn " +
            std::to_string(t.burns) + " " + number(t.ignition_temp) + " " + number(t.catch_chance) +
            " " + std::to_string(t.burn_steps) + " " + number(t.flame_temp) + " " +
            name(t.burns_into) + " " + name(t.gives_off) + " " + number(t.give_off_chance) +
            " flame " + std::to_string(t.flame) + " age " + std::to_string(t.lifetime) + " " +
            name(t.ages_into) + " clone " + std::to_string(t.clones) + " " +
            number(t.clone_chance) + " drain " + std::to_string(t.drains) + " sprout " +
            set(c, t.soil) + " " + set(c, t.water) + " " + name(t.sprouts_into) + " " +
            number(t.sprout_chance) + " grow " + set(c, t.drinks) + " " + number(t.drink_chance) +
            " " + std::to_string(t.sap_per_drink) + " " + number(t.grow_chance) + " " +
            set(c, t.drowned_by) + " " + name(t.drunk_into) + " " + number(t.branch_chance);
    line += " | group " + std::to_string(static_cast<int>(t.group)) + " | " + t.description;
    return line;
}

inline std::string reaction(const Catalogue& c, const Reaction& r) {
    // Starting from a std::string makes each + that follows join text.
    return std::string(c.name(r.a)) + " + " + set(c, r.b) + " -> " + c.name(r.a_becomes) + " + " +
           c.name(r.b_becomes) + " chance " + number(r.chance) + " from " + number(r.min_temp) +
           " to " + number(r.max_temp) + " under " +
           (r.only_under ? std::to_string(static_cast<int>(*r.only_under)) : std::string("both"));
}

inline std::string all(const Catalogue& c) {
    std::string text;
    for (std::size_t b = 0; b < c.behaviors.data.size(); ++b) {
        text += "behavior " + c.behaviors.data[b].identifier + ":";
        for (const std::uint8_t weight : c.behaviors.data[b].movement_weights) {
            // The 8-bit weight is promoted to int here, so 65 is written as digits and not as a
            // letter.
            text += " " + std::to_string(weight);
        }
        text += "\n";
    }
    // Stops at the count, unlike the behaviors above, which are written for the whole table.
    for (std::size_t m = 0; m < c.count; ++m) {
        text += material(c, m) + "\n";
    }
    for (const Reaction& r : c.reactions) {
        text += reaction(c, r) + "\n";
    }
    return text;
}

}  // namespace catalogue_dump
