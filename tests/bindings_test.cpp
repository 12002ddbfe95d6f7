#include "session/bindings.hpp"
#include "guide/key_guide.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Key = sf::Keyboard::Key;
using Lines = std::vector<std::pair<std::string, std::string>>;

// Strips spaces only, not tabs. For " T " both searches stop at index 1, giving a length of 1;
// text that is empty or all spaces has no first index and gives "".
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The rows of the README's first table under `heading`, below its two header lines.
Lines readme_controls(const std::string& heading = "## Controls") {
    std::ifstream readme("README.md");
    std::string line;
    while (std::getline(readme, line) && line != heading) {
    }
    // Past the lines that introduce the table.
    while (readme.peek() != '|' && std::getline(readme, line)) {
    }
    Lines rows;
    int header_lines = 2;
    while (std::getline(readme, line)) {
        if (line.empty() && rows.empty() && header_lines == 2) {
            continue;
        }
        if (line.empty() || line[0] != '|') {
            break;
        }
        if (header_lines > 0) {
            --header_lines;
            continue;
        }
        std::istringstream cells(line.substr(1));
        std::string input;
        std::string effect;
        std::getline(cells, input, '|');
        std::getline(cells, effect, '|');
        rows.emplace_back(trimmed(input), trimmed(effect));
    }
    return rows;
}

sf::Event key_event(Key code, std::uint8_t modifiers) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    // The flags follow the field order of SFML's key event: alt, control, shift, system.
    event.key = {code, (modifiers & Alt) != 0, (modifiers & Ctrl) != 0, (modifiers & Shift) != 0,
                 (modifiers & Super) != 0};
    return event;
}

// The guide's line for whatever the event sets off, or nothing.
std::vector<std::string> answered_by(const sf::Event& event, bool repeated = false) {
    std::vector<std::string> names;
    // The loop goes on after a match, so a chord that two rows answer gives two names and fails a
    // comparison that expects one.
    for (const Binding& binding : bindings()) {
        if (binding_matches(binding, event, repeated)) {
            names.push_back(binding_name(binding));
        }
    }
    return names;
}

TEST(Bindings, TheReadmeListsTheKeyGuideRowForRow) {
    const Lines readme = readme_controls();
    const Lines table = binding_lines();
    // Stops the test on a mismatch, because the loop below indexes both lists by the table's size.
    ASSERT_EQ(readme.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(readme[i], table[i]) << "row " << i + 1;
    }
    // The guide shows the table's lines, then its note on the command line.
    const Lines& guide = guide_lines();
    // Also guards the next two checks: std::equal reads as many guide rows as the table has, and
    // back() needs a row to exist.
    ASSERT_EQ(guide.size(), table.size() + 1);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), guide.begin()));
    EXPECT_EQ(guide.back().first, "Command line");
}

// None of the player's program's own keys is a key of the plain run's table: the plain run keeps
// its keys.
TEST(Bindings, ThePlainRunHasNoneOfThePlayersKeys) {
    for (const Binding& added : player_bindings()) {
        if (added.trigger != Trigger::Key) {
            continue;
        }
        const sf::Event event = key_event(added.chord.key, added.chord.modifiers);
        EXPECT_TRUE(binding_matches(added, event, false)) << binding_name(added);
        EXPECT_EQ(answered_by(event), std::vector<std::string>{}) << binding_name(added);
    }
}

// The player's program's table: Escape's row of its own, then its own keys; its guide has them in
// place of Escape's row and after the table's.
TEST(Bindings, TheReadmeListsThePlayersOwnRows) {
    const Lines readme = readme_controls("### In the player's program");
    Lines rows = {{"Escape", player_escape_line()}};
    for (const auto& line : player_binding_lines()) {
        rows.push_back(line);
    }
    EXPECT_EQ(readme, rows);
    const Lines& guide = player_guide_lines();
    const Lines table = binding_lines();
    ASSERT_EQ(guide.size(), table.size() + player_binding_lines().size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(guide[i].first, table[i].first);
        EXPECT_EQ(guide[i].second,
                  table[i].first == "Escape" ? player_escape_line() : table[i].second);
    }
    EXPECT_EQ(guide[table.size()], rows[1]);
    EXPECT_EQ(guide.back().first, "Command line");
    // Ctrl+Shift+S is the player's: the shared table leaves it unbound.
    EXPECT_EQ(answered_by(key_event(Key::S, Ctrl | Shift)), std::vector<std::string>{});
    std::vector<std::string> player;
    for (const Binding& binding : player_bindings()) {
        if (binding_matches(binding, key_event(Key::S, Ctrl | Shift), false)) {
            player.push_back(binding_name(binding));
        }
    }
    EXPECT_EQ(player, std::vector<std::string>{"Ctrl+Shift+S"});
}

// The program's own keys want exactly their chord; the first keys of all answer whatever
// modifiers come with them.
TEST(Bindings, AKeyAnswersItsExactChordUnlessItIsOneOfTheFirstKeys) {
    struct Case {
        Key key;
        std::uint8_t modifiers;
        std::vector<std::string> answered;
    };
    const Case cases[] = {
        {Key::T, NoModifier, {"T"}},
        {Key::T, Ctrl, {}},
        {Key::T, Shift, {}},
        {Key::S, Ctrl, {"Ctrl+S"}},
        {Key::S, Ctrl | Shift, {}},
        {Key::S, NoModifier, {}},
        {Key::R, Ctrl, {"Ctrl+R"}},
        {Key::R, Ctrl | Alt, {}},
        {Key::Z, Ctrl, {"Ctrl+Z"}},
        {Key::Z, Ctrl | Shift, {"Ctrl+Shift+Z"}},
        {Key::Z, Ctrl | Alt, {}},
        {Key::Y, Ctrl, {"Ctrl+Y"}},
        {Key::Y, Ctrl | Shift, {}},
        {Key::F2, NoModifier, {"F2"}},
        {Key::F2, Super, {}},
        {Key::Tab, NoModifier, {"Tab"}},
        {Key::Tab, Alt, {}},
        {Key::H, NoModifier, {"H"}},
        {Key::H, Ctrl, {}},
        {Key::Space, NoModifier, {"Space"}},
        {Key::Space, Ctrl | Shift | Alt | Super, {"Space"}},
        {Key::F, NoModifier, {"F"}},
        {Key::F, Shift, {"F"}},
        // Escape is read as the key's held state, never from its press.
        {Key::Escape, NoModifier, {}},
        {Key::G, NoModifier, {}},
    };
    // These are first presses, since answered_by takes an event as not repeated by default. An
    // empty list means that no row answers.
    for (const Case& c : cases) {
        EXPECT_EQ(answered_by(key_event(c.key, c.modifiers)), c.answered)
            << static_cast<int>(c.key) << " with modifiers " << int(c.modifiers);
    }
}

// Held down, only Space, F, undo and redo act again at each repeat.
TEST(Bindings, AHeldKeyActsOnceUnlessItSteps) {
    const std::pair<Key, std::uint8_t> once[] = {{Key::T, NoModifier},   {Key::H, NoModifier},
                                                 {Key::Tab, NoModifier}, {Key::F2, NoModifier},
                                                 {Key::S, Ctrl},         {Key::R, Ctrl}};
    for (const auto& [code, modifiers] : once) {
        EXPECT_EQ(answered_by(key_event(code, modifiers), true).size(), 0u)
            << static_cast<int>(code);
        // Without this check, a key missing from the table would pass the repeat check above just
        // as well.
        EXPECT_EQ(answered_by(key_event(code, modifiers), false).size(), 1u)
            << static_cast<int>(code);
    }
    // Only the repeat is checked here; the chord test above covers the first press of these five.
    const std::pair<Key, std::uint8_t> again[] = {{Key::Space, NoModifier},
                                                  {Key::F, NoModifier},
                                                  {Key::Z, Ctrl},
                                                  {Key::Y, Ctrl},
                                                  {Key::Z, Ctrl | Shift}};
    for (const auto& [code, modifiers] : again) {
        EXPECT_EQ(answered_by(key_event(code, modifiers), true).size(), 1u)
            << static_cast<int>(code);
    }
}

TEST(Bindings, MouseAndTypedDigitsAnswerAsAlways) {
    sf::Event press{};
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Right, 10, 10};
    // Any button selects a palette square; the middle one also picks.
    EXPECT_EQ(answered_by(press), std::vector<std::string>{"Palette square"});
    press.mouseButton.button = sf::Mouse::Middle;
    // Names come in table order, so the middle button's row has to stay ahead of the palette's.
    EXPECT_EQ(answered_by(press), (std::vector<std::string>{"Middle button", "Palette square"}));

    sf::Event wheel{};
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll = {sf::Mouse::VerticalWheel, 1.0f, 0, 0};
    EXPECT_EQ(answered_by(wheel), std::vector<std::string>{"Mouse wheel"});
    // The event type is unchanged, so this shows that the match also looks at which wheel turned.
    wheel.mouseWheelScroll.wheel = sf::Mouse::HorizontalWheel;
    EXPECT_TRUE(answered_by(wheel).empty());

    sf::Event text{};
    text.type = sf::Event::TextEntered;
    text.text.unicode = '7';
    EXPECT_EQ(answered_by(text), std::vector<std::string>{"0 to 9"});
    text.text.unicode = 'x';
    EXPECT_TRUE(answered_by(text).empty());
}

// Every row that events set off has something to do, and only the held rows leave it to the
// frame loop.
TEST(Bindings, EveryRowButTheHeldOnesHasAnAction) {
    for (const Binding& binding : bindings()) {
        const bool held =
            binding.trigger == Trigger::HeldButton || binding.trigger == Trigger::HeldKey;
        // The comparison works both ways: a held row with an action fails, and so does an event
        // row without one.
        EXPECT_EQ(binding.action == nullptr, held) << binding_name(binding);
    }
}

}  // namespace

namespace {

// The player's program's guide lists the pressure view's P, one of its own keys, last before the
// command line's line.
TEST(Bindings, ThePlayersGuideListsThePressureView) {
    const Lines& plain = guide_lines();
    const Lines& player = player_guide_lines();
    const Lines own = player_binding_lines();
    EXPECT_EQ(player[player.size() - 2].first, "P");
    EXPECT_NE(std::find(own.begin(), own.end(), player[player.size() - 2]), own.end());
    EXPECT_EQ(player.back(), plain.back());
}

}  // namespace
