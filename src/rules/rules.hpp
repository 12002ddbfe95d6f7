#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The rule set a world runs under. Classic is the world as it always was, step for step; natural
// is the player's world, where liquids level, heat leaves and steam rains.
enum class Rules : std::uint8_t {
    Classic,
    Natural,
};

// "classic" or "natural", as the command line, --info and the status line name them.
std::string_view rules_name(Rules rules);
// The rules of that name, exactly as rules_name writes it, or nothing.
std::optional<Rules> rules_from_name(std::string_view name);
