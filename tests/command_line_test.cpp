#include "app/command_line.hpp"
#include "app/starting_world.hpp"
#include "sand/world.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

ParsedCommandLine parse(std::vector<std::string> words) {
    std::vector<const char*> argv = {"siltbox"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, NoArgumentsIsThePlainWindow) {
    const ParsedCommandLine parsed = parse({});
    EXPECT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.command.mode, RunMode::Window);
    EXPECT_FALSE(parsed.command.seed);
    EXPECT_FALSE(parsed.command.paused);
    EXPECT_FALSE(parsed.command.scene);
    EXPECT_FALSE(parsed.command.size);
}

TEST(CommandLine, WindowOptions) {
    const ParsedCommandLine parsed = parse({"--seed", "4294967295", "--paused", "a.silt"});
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.command.mode, RunMode::Window);
    EXPECT_EQ(parsed.command.seed, 4294967295u);
    EXPECT_TRUE(parsed.command.paused);
    EXPECT_EQ(parsed.command.scene, "a.silt");
    EXPECT_EQ(parse({"--seed=0"}).command.seed, 0u);
    EXPECT_EQ(parse({"--size", "576x288"}).command.size, sf::Vector2i(576, 288));
    EXPECT_EQ(parse({"--size=1x1"}).command.size, sf::Vector2i(1, 1));
    EXPECT_FALSE(parse({}).command.play);
    EXPECT_FALSE(parse({}).command.rules);
    EXPECT_TRUE(parse({"--play"}).command.play);
    EXPECT_EQ(parse({"--rules", "natural"}).command.rules, Rules::Natural);
    EXPECT_EQ(parse({"--rules=classic", "--play"}).command.rules, Rules::Classic);
    EXPECT_EQ(parse({"--steps", "1", "--rules", "natural", "--out", "a"}).command.rules,
              Rules::Natural);
}

// The plain run keeps one step a frame; --play starts at 60 steps a second; --rate says either.
TEST(CommandLine, TheWindowsPace) {
    const struct {
        std::vector<std::string> words;
        int rate;
    } cases[] = {
        {{}, Pace::one_step_a_frame},
        {{"a.silt"}, Pace::one_step_a_frame},
        {{"--play"}, 60},
        {{"--rate", "1"}, 1},
        {{"--rate=960"}, 960},
        {{"--rate", "60", "--paused"}, 60},
        {{"--play", "--rate", "0"}, Pace::one_step_a_frame},
        {{"--rate", "120", "--play"}, 120},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = parse(c.words);
        ASSERT_EQ(parsed.usage_error, "");
        EXPECT_EQ(parsed.command.mode, RunMode::Window);
        EXPECT_EQ(parsed.command.rate, c.rate) << testing::PrintToString(c.words);
    }
    EXPECT_EQ(parse({"--rate", "961"}).usage_error,
              "--rate wants 0 (one step a frame) or 1 to 960 steps a second, not '961'");
    EXPECT_EQ(parse({"--steps", "1", "--rate", "60", "--out", "a"}).usage_error,
              "--rate is for the window, not for --steps");
    EXPECT_EQ(parse({"--info", "a.silt", "--rate", "60"}).usage_error,
              "--info takes a scene and nothing else");
}

TEST(CommandLine, StepsWithPaintsInOrder) {
    const ParsedCommandLine parsed =
        parse({"--seed", "7", "--paint", "sand:32,4,9", "--paint", "molten-glass:0,0,50", "--steps",
               "200", "--out", "a.silt"});
    ASSERT_EQ(parsed.usage_error, "");
    const CommandLine& command = parsed.command;
    EXPECT_EQ(command.mode, RunMode::Steps);
    EXPECT_EQ(command.steps, 200u);
    EXPECT_EQ(command.out, "a.silt");
    ASSERT_EQ(command.paints.size(), 2u);
    EXPECT_EQ(command.paints[0].material, MaterialID::Sand);
    EXPECT_EQ(command.paints[0].cell, sf::Vector2i(32, 4));
    EXPECT_EQ(command.paints[0].size, 9);
    EXPECT_EQ(command.paints[1].material, MaterialID::MoltenGlass);
    EXPECT_EQ(command.paints[1].size, 50);
    // Writing back to the scene it read.
    EXPECT_EQ(parse({"--steps", "0", "b.silt"}).command.scene, "b.silt");
}

// Every material of the built-in catalogue, the one the command line reads names from, is
// found by its name on the command line.
TEST(CommandLine, EveryMaterialHasAnOptionName) {
    const Catalogue& catalogue = *builtin_catalogue();
    for (std::size_t k = 0; k < catalogue.count; ++k) {
        const MaterialID material = static_cast<MaterialID>(k);
        const std::string name = catalogue.name(material);
        const ParsedCommandLine parsed =
            parse({"--steps", "1", "--out", "a.silt", "--paint", name + ":1,1,1"});
        ASSERT_EQ(parsed.usage_error, "") << name;
        ASSERT_EQ(parsed.command.paints.size(), 1u);
        EXPECT_EQ(parsed.command.paints[0].material, material) << name;
    }
    EXPECT_FALSE(catalogue.find("Sand"));
    EXPECT_FALSE(catalogue.find("powder"));
    EXPECT_NE(parse({"--steps", "1", "--out", "a.silt", "--paint", "powder:1,1,1"}).usage_error,
              "");
}

TEST(CommandLine, InfoHelpAndVersion) {
    EXPECT_EQ(parse({"--info", "a.silt"}).command.mode, RunMode::Info);
    EXPECT_EQ(parse({"--info", "a.silt"}).command.scene, "a.silt");
    EXPECT_EQ(parse({"--help"}).command.mode, RunMode::Help);
    EXPECT_EQ(parse({"--steps", "3", "--help"}).command.mode, RunMode::Help);
    EXPECT_EQ(parse({"--version"}).command.mode, RunMode::Version);
    EXPECT_EQ(version_line().rfind("siltbox ", 0), 0u);
}

TEST(CommandLine, UsageErrors) {
    // Make sure one named scene exists, for --size with an existing scene.
    const std::string existing = testing::TempDir() + "existing.silt";
    std::ofstream(existing) << "x";
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-x"},
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12abc"},
        {"--seed", " 5"},
        {"--seed", "0x10"},
        {"--seed", ""},
        {"--steps", "many", "--out", "a.silt"},
        {"--steps", "-3", "--out", "a.silt"},
        {"--steps", "5"},  // nowhere to write
        {"--steps", "5", "--paused", "--out", "a.silt"},
        {"--paint", "sand:1,1,1"},  // without --steps
        {"--out", "a.silt"},        // without --steps
        {"--steps", "1", "--out", "a", "--paint", "sand:1,1,0"},
        {"--steps", "1", "--out", "a", "--paint", "sand:1,1,51"},
        {"--steps", "1", "--out", "a", "--paint", "sand:576,1,5"},
        {"--steps", "1", "--out", "a", "--paint", "sand:1,288,5"},
        {"--steps", "1", "--out", "a", "--paint", "sand:-1,1,5"},
        {"--steps", "1", "--out", "a", "--paint", "gold:1,1,5"},
        {"--steps", "1", "--out", "a", "--paint", "sand:1,1"},
        {"--steps", "1", "--out", "a", "--paint", "sand:1,1,5,5"},
        {"--steps", "1", "--out", "a", "--paint", "sand1,1,5"},
        {"--steps", "1", "--out", "a", "--paint", "sand:1,,5"},
        {"--size", "0x10"},
        {"--size", "577x10"},
        {"--size", "10x289"},
        {"--size", "10"},
        {"--size", "10x"},
        {"--size", "x10"},
        {"--size", "10X10"},
        {"--size", "4x4", existing},
        {"--info"},
        {"--info", "a.silt", "b.silt"},
        {"--info", "a.silt", "--seed", "3"},
        {"--info", "a.silt", "--play"},
        {"--info", "a.silt", "--rules", "natural"},
        {"--rules", "Natural"},
        {"--rules", ""},
        {"--rules"},
        {"--steps", "1", "--play", "--out", "a.silt"},
        {"--rate"},
        {"--rate", "-1"},
        {"--rate", "961"},
        {"--rate", "sixty"},
        {"--rate", "1.5"},
        {"--rate", ""},
        {"a.silt", "b.silt"},
        // What the message repeats of an argument reaches the terminal escaped.
        {"--seed", "1\n2"},
        {"--bo\033[31mgus"},
        {"--size", "\033]0;title\a"},
        {"--steps", "1", "--out", "a", "--paint", "sand\n:1,1,5"},
    };
    for (const std::vector<std::string>& words : cases) {
        std::string joined;
        for (const std::string& word : words) {
            joined += word + " ";
        }
        const ParsedCommandLine parsed = parse(words);
        EXPECT_NE(parsed.usage_error, "") << joined;
        EXPECT_EQ(parsed.usage_error.find_first_of("\n\033\a"), std::string::npos) << joined;
    }
    EXPECT_EQ(parse({"--seed", "1\n2"}).usage_error,
              "--seed wants a whole number from 0 to 4294967295, not '1\\n2'");
    std::remove(existing.c_str());
    // A size for a scene that does not exist yet is a new world's size.
    EXPECT_EQ(parse({"--size", "4x4", existing}).usage_error, "");
}

}  // namespace

namespace {

TEST(StartingWorld, RulesOfANewWorldAndOfAScene) {
    const auto rules_of = [](std::vector<std::string> words, std::optional<Rules> scene_rules) {
        std::optional<World> loaded;
        if (scene_rules) {
            ParticleSimulation scene({4, 4});
            scene.set_rules(*scene_rules);
            loaded = capture_world(scene, gen);
        }
        return starting_world(parse(std::move(words)).command, std::move(loaded)).get_rules();
    };
    EXPECT_EQ(rules_of({}, std::nullopt), Rules::Classic);
    EXPECT_EQ(rules_of({"--play"}, std::nullopt), Rules::Natural);
    EXPECT_EQ(rules_of({"--play", "--rules", "classic"}, std::nullopt), Rules::Classic);
    EXPECT_EQ(rules_of({"--rules", "natural"}, std::nullopt), Rules::Natural);
    // A scene keeps its own rules unless --rules changes them.
    EXPECT_EQ(rules_of({"--play"}, Rules::Classic), Rules::Classic);
    EXPECT_EQ(rules_of({}, Rules::Natural), Rules::Natural);
    EXPECT_EQ(rules_of({"--rules", "classic"}, Rules::Natural), Rules::Classic);
}

}  // namespace
