/*
 * Turns a rule set into its text name and back, matching names exactly, upper and lower case
 * included.
 */
#include "rules/rules.hpp"

std::string_view rules_name(Rules rules) {
    return rules == Rules::Natural ? "natural" : "classic";
}

std::optional<Rules> rules_from_name(std::string_view name) {
    if (name == "classic") {
        return Rules::Classic;
    }
    if (name == "natural") {
        return Rules::Natural;
    }
    return std::nullopt;
}
