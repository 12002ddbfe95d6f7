/*
 * Turns lists of words into an argv, runs the command-line parser on them and compares the outcome
 * with what a user should get: either a filled-in command and an empty usage error, or a refusal
 * with its text. Most tests go through one helper and differ only in the words and the fields they
 * look at. The limits are probed from both sides, the last value taken in one test and the first
 * one refused in another, so a changed limit touches several tests. The last test carries a parsed
 * command one stage further, into the making of the starting world, to see which rules win.
 */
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

// The program name goes in front, as the parser is given a whole argv: parse({}) passes one word,
// not none. The pointers lead into the strings of `words`, the helper's own copy, which lives
// until the parser has returned.
ParsedCommandLine parse(std::vector<std::string> words) {
    std::vector<const char*> argv = {"siltbox"};
    // The loop must go by reference: c_str() of a copy would dangle as soon as its turn of the
    // loop ended.
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The options not given stay empty rather than taking a default here, so later code can tell "not
// said" from a value that equals the default.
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
    // The largest seed taken, 2^32 - 1; UsageErrors has 4294967296 refused.
    EXPECT_EQ(parsed.command.seed, 4294967295u);
    EXPECT_TRUE(parsed.command.paused);
    EXPECT_EQ(parsed.command.scene, "a.silt");
    // An empty optional does not equal 0u, so this also shows that a seed of zero counts as given.
    EXPECT_EQ(parse({"--seed=0"}).command.seed, 0u);
    // The largest world and, below, the smallest; 577 columns or 289 rows are refused in
    // UsageErrors.
    EXPECT_EQ(parse({"--size", "576x288"}).command.size, sf::Vector2i(576, 288));
    EXPECT_EQ(parse({"--size=1x1"}).command.size, sf::Vector2i(1, 1));
    EXPECT_FALSE(parse({}).command.play);
    EXPECT_FALSE(parse({}).command.rules);
    EXPECT_TRUE(parse({"--play"}).command.play);
    EXPECT_EQ(parse({"--rules", "natural"}).command.rules, Rules::Natural);
    EXPECT_EQ(parse({"--rules=classic", "--play"}).command.rules, Rules::Classic);
    // The rules go with a run of steps too, unlike --play and --rate, which are kept to the
    // window.
    EXPECT_EQ(parse({"--steps", "1", "--rules", "natural", "--out", "a"}).command.rules,
              Rules::Natural);
}

// The plain run keeps one step a frame; --play starts at 60 steps a second; --rate says either.
TEST(CommandLine, TheWindowsPace) {
    // A rate that is given beats the 60 of --play whichever comes first: "--play --rate 0" ends at
    // one step a frame, and "--rate 120 --play" at 120. So the default of --play can only be
    // settled once all the words are read.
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
    // One past the top of the range: 960 is taken in the cases above.
    EXPECT_EQ(parse({"--rate", "961"}).usage_error,
              "--rate wants 0 (one step a frame) or 1 to 960 steps a second, not '961'");
    EXPECT_EQ(parse({"--steps", "1", "--rate", "60", "--out", "a"}).usage_error,
              "--rate is for the window, not for --steps");
    EXPECT_EQ(parse({"--info", "a.silt", "--rate", "60"}).usage_error,
              "--info takes a scene and nothing else");
}

// Edits are kept in a list in the order they were written, since a later paint may cover an
// earlier one.
TEST(CommandLine, StepsWithPaintsInOrder) {
    // The second paint sits on the edges of what is allowed: the corner cell 0,0 and the largest
    // brush, 50. Its name also has a hyphen in it, which must not be read as the start of an
    // option.
    const ParsedCommandLine parsed =
        parse({"--seed", "7", "--paint", "sand:32,4,9", "--paint", "molten-glass:0,0,50", "--steps",
               "200", "--out", "a.silt"});
    ASSERT_EQ(parsed.usage_error, "");
    const CommandLine& command = parsed.command;
    EXPECT_EQ(command.mode, RunMode::Steps);
    EXPECT_EQ(command.steps, 200u);
    EXPECT_EQ(command.out, "a.silt");
    ASSERT_EQ(command.edits.size(), 2u);
    EXPECT_EQ(command.edits[0].material, MaterialID::Sand);
    EXPECT_EQ(command.edits[0].from, sf::Vector2i(32, 4));
    EXPECT_EQ(command.edits[0].brush.size, 9);
    EXPECT_EQ(command.edits[1].material, MaterialID::MoltenGlass);
    EXPECT_EQ(command.edits[1].brush.size, 50);
    // Writing back to the scene it read.
    EXPECT_EQ(parse({"--steps", "0", "b.silt"}).command.scene, "b.silt");
}

// Every material of the built-in catalogue, the one the command line reads names from, is
// found by its name on the command line.
TEST(CommandLine, EveryMaterialHasAnOptionName) {
    const Catalogue& catalogue = *builtin_catalogue();
    // Going by the catalogue's own count brings a newly added material under this test without a
    // change here.
    for (std::size_t k = 0; k < catalogue.count; ++k) {
        const MaterialID material = static_cast<MaterialID>(k);
        const std::string name = catalogue.name(material);
        const ParsedCommandLine parsed =
            parse({"--steps", "1", "--out", "a.silt", "--paint", name + ":1,1,1"});
        ASSERT_EQ(parsed.usage_error, "") << name;
        // Checked before edits[0] is read, which would be out of bounds if the paint had been
        // dropped.
        ASSERT_EQ(parsed.command.edits.size(), 1u);
        EXPECT_EQ(parsed.command.edits[0].material, material) << name;
    }
    EXPECT_FALSE(catalogue.find("Sand"));
    // "powder" is the text the overlay shows for sand, not a name, so neither the catalogue nor
    // --paint may accept it.
    EXPECT_FALSE(catalogue.find("powder"));
    EXPECT_NE(parse({"--steps", "1", "--out", "a.silt", "--paint", "powder:1,1,1"}).usage_error,
              "");
}

TEST(CommandLine, InfoHelpAndVersion) {
    EXPECT_EQ(parse({"--info", "a.silt"}).command.mode, RunMode::Info);
    // The word after --info is the option's value, yet it ends up in the same field as a scene
    // given on its own.
    EXPECT_EQ(parse({"--info", "a.silt"}).command.scene, "a.silt");
    EXPECT_EQ(parse({"--help"}).command.mode, RunMode::Help);
    // Help wins over the rest of the line: without it, these steps would be refused for having
    // nowhere to write.
    EXPECT_EQ(parse({"--steps", "3", "--help"}).command.mode, RunMode::Help);
    EXPECT_EQ(parse({"--version"}).command.mode, RunMode::Version);
    // rfind from position 0 can match only at the very start, so this asks for the prefix and
    // leaves the version itself free to change.
    EXPECT_EQ(version_line().rfind("siltbox ", 0), 0u);
}

TEST(CommandLine, UsageErrors) {
    // Make sure one named scene exists, for --size with an existing scene.
    const std::string existing = testing::TempDir() + "existing.silt";
    // The temporary stream closes at the end of this statement, so the file is there before any
    // case is parsed. The cases look at whether it exists; "x" is just something to put in it.
    std::ofstream(existing) << "x";
    // Cells count from 0, so in a world of 576 by 288 the last is 575,287, and 576 or 288 is
    // already outside. Brush sizes 0 and 51 lie just past the two ends of 1 to 50.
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
        // Looks for any one of newline, escape and bell, the raw control characters that the last
        // cases put into their arguments.
        EXPECT_EQ(parsed.usage_error.find_first_of("\n\033\a"), std::string::npos) << joined;
    }
    // The line break comes back as two characters, a backslash and an n, so the message stays on
    // one line.
    EXPECT_EQ(parse({"--seed", "1\n2"}).usage_error,
              "--seed wants a whole number from 0 to 4294967295, not '1\\n2'");
    std::remove(existing.c_str());
    // A size for a scene that does not exist yet is a new world's size.
    EXPECT_EQ(parse({"--size", "4x4", existing}).usage_error, "");
}

// The parser names what it refuses as the user wrote it: the letter of a short option in a
// cluster, a value given to an option that takes none, every option a prefix could be, and a
// second value for an option that takes one.
TEST(CommandLine, RefusalsNameTheOptionItself) {
    // The texts are compared whole. A new option that begins with --p or --r joins the lists of
    // the ambiguous prefixes, and those cases must grow with it. Two cases are easy to misread:
    // "--=x" has an empty name, which is unknown rather than a prefix of everything, and
    // "--seed=1" given twice is refused even though both values agree.
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"-x"}, "unknown option -x"},
        {{"-xy"}, "unknown option -x"},
        {{"--play", "-vv"}, "unknown option -v"},
        {{"--seed", "5", "-ab"}, "unknown option -a"},
        {{"-\n"}, "unknown option -\\n"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--=x"}, "unknown option --=x"},
        {{"--play=1"}, "option --play takes no value"},
        {{"--paused="}, "option --paused takes no value"},
        {{"--help=all"}, "option --help takes no value"},
        {{"--re", "x"}, "option --re is ambiguous: --rect or --replace"},
        {{"--r=x"}, "option --r is ambiguous: --rate, --rect, --replace or --rules"},
        {{"--p"}, "option --p is ambiguous: --paint, --paused or --play"},
        {{"--seed"}, "option --seed needs a value"},
        {{"--rules", "natural", "--rules", "classic"},
         "--rules is given twice ('natural', then 'classic'): it takes one value"},
        {{"--steps", "1", "--out", "a", "--out", "b"},
         "--out is given twice ('a', then 'b'): it takes one value"},
        {{"--seed=1", "--seed=1"}, "--seed is given twice ('1', then '1'): it takes one value"},
        {{"--info", "a", "--info", "b"},
         "--info is given twice ('a', then 'b'): it takes one value"},
        {{"--steps", "1", "--steps", "2", "--out", "a"},
         "--steps is given twice ('1', then '2'): it takes one value"},
        {{"--size", "4x4", "--size", "\033x"},
         "--size is given twice ('4x4', then '\\033x'): it takes one value"},
        {{"--steps", "1", "--out", "a", "--heat", "0.1234:1,1,1"},
         "--heat wants DEGREES:X,Y,SIZE with degrees from -5273 to 5273 in at most 3 decimals, a "
         "cell within 576 by 288 and a size from 1 to 50, not '0.1234:1,1,1'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.words).usage_error, c.error) << testing::PrintToString(c.words);
    }
}

// What may be given again: the edits, --brush and --replace among them, each in its turn; and
// the options without a value, which say the same thing twice. A prefix of one option alone is
// that option, and degrees in at most three decimals are degrees, with zeros in front or not.
TEST(CommandLine, WhatMayBeRepeatedOrAbridged) {
    // The abridged words are as short as they can usefully be: --p could be three options and --r
    // four, while --pla and --ra each leave one.
    const std::vector<std::vector<std::string>> good = {
        {"--steps", "1", "--out", "a", "--paint", "sand:1,1,1", "--paint", "sand:2,2,2"},
        {"--steps", "1", "--out", "a", "--brush", "round", "--brush", "square", "--replace", "on",
         "--replace", "off", "--heat", "1:1,1,1", "--heat", "-1:1,1,1"},
        {"--paused", "--paused", "--play", "--play"},
        {"--help", "--help"},
        {"--pla", "--see", "7", "--ra=5"},
        {"--steps", "1", "--out", "a", "--heat", "-5273.000:1,1,1", "--heat", "00012.5:0,0,1"},
    };
    for (const std::vector<std::string>& words : good) {
        EXPECT_EQ(parse(words).usage_error, "") << testing::PrintToString(words);
    }
    // An empty error would not show that a prefix reached the right option, so the values are
    // checked as well.
    const CommandLine abridged = parse({"--pla", "--see", "7", "--ra=5"}).command;
    EXPECT_TRUE(abridged.play);
    EXPECT_EQ(abridged.seed, 7u);
    EXPECT_EQ(abridged.rate, 5);
    // The second heat has a minus sign before a whole part of zero: a reader that took the whole
    // part as a number first would lose the sign and give 0.125. Both values are exact in binary,
    // so they can be compared for equality.
    const CommandLine heats =
        parse({"--steps", "1", "--out", "a", "--heat", "00012.5:0,0,1", "--heat", "-0.125:0,0,1"})
            .command;
    ASSERT_EQ(heats.edits.size(), 2u);
    EXPECT_EQ(heats.edits[0].degrees, 12.5f);
    EXPECT_EQ(heats.edits[1].degrees, -0.125f);
}

// Where each option may go: the window's options are refused with --steps, the edits and --out
// without it, and anything beside --info.
TEST(CommandLine, EachOptionWhereItApplies) {
    // Where several rules are broken, the cases fix which one is reported: --paint beside --info
    // also lacks --steps, but the answer is about --info. With --replace and --paint both out of
    // place, the first is named.
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"--steps", "1", "--out", "a", "--paused"}, "--paused is for the window, not for --steps"},
        {{"--steps", "1", "--out", "a", "--play"}, "--play is for the window, not for --steps"},
        {{"--brush", "round"}, "--brush works only with --steps"},
        {{"--replace", "on", "--paint", "sand:1,1,1"}, "--replace works only with --steps"},
        {{"--ignite", "1,1,1"}, "--ignite works only with --steps"},
        {{"--out", "a"}, "--out works only with --steps"},
        {{"--info", "a", "--size", "4x4"}, "--info takes a scene and nothing else"},
        {{"--info", "a", "--steps", "1"}, "--info takes a scene and nothing else"},
        {{"--info", "a", "--paint", "sand:1,1,1"}, "--info takes a scene and nothing else"},
        {{"--info", "a", "b"}, "--info takes a scene and nothing else"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.words).usage_error, c.error) << testing::PrintToString(c.words);
    }
}

// The help and the synopsis come from the same rows as the parser: every option the help lists
// is one the parser takes, the synopsis names each one a run takes, and every limit is filled
// in within the help's 80 columns.
TEST(CommandLine, TheHelpAndTheSynopsisNameEveryOption) {
    const std::string help = help_text();
    const std::string text = synopsis();
    ASSERT_EQ(help.rfind(text + "\n", 0), 0u);
    // Cutting at the heading keeps option names that stand earlier in the help, in the synopsis,
    // out of the count below.
    const std::string options = help.substr(help.find("\nOptions:\n"));
    std::size_t listed = 0;
    // An option's row starts with a newline, two spaces and two dashes, so its name begins at at +
    // 3 and runs to the next space or newline. For "\n  --seed N" the end is at + 9, which gives
    // the 6 characters of "--seed". The ++at steps past the match just found, or the search would
    // find it again.
    for (std::size_t at = 0; (at = options.find("\n  --", at)) != std::string::npos; ++at) {
        const std::size_t end = options.find_first_of(" \n", at + 3);
        const std::string option = options.substr(at + 3, end - at - 3);
        ++listed;
        EXPECT_NE(text.find(option), std::string::npos) << option << " is not in the synopsis";
        // "x" is a poor value for many options, and a complaint about it is fine: the test only
        // rules out that the option is unknown.
        const ParsedCommandLine parsed = parse({option, "x"});
        EXPECT_EQ(parsed.usage_error.find("unknown option"), std::string::npos) << option;
    }
    // Without a lower bound the loop would pass on a help whose layout had changed so that no row
    // matched.
    EXPECT_GE(listed, 19u);
    // A brace left in the text would be a limit's placeholder that was not filled in.
    EXPECT_EQ(help.find('{'), std::string::npos);
    // Measuring starts at the first blank line, so the lines before it are not held to the 80
    // columns. Each length leaves out the newline itself.
    std::size_t start = help.find("\n\n");
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
    EXPECT_NE(help.find("print the scene's size, its step count, its rules"), std::string::npos);
    // The one just misused is in the synopsis that follows its usage error.
    EXPECT_NE(text.find("[--heat DEGREES:X,Y,SIZE]..."), std::string::npos);
    EXPECT_NE(text.find("[--out FILE] [SCENE]\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(StartingWorld, RulesOfANewWorldAndOfAScene) {
    // Takes the words of a command and the rules of a loaded scene, or nullopt for a run without
    // one. The small world is handed over directly, so no scene file is needed; its rules must be
    // set before it is captured, as the capture is what gets passed on.
    const auto rules_of = [](std::vector<std::string> words, std::optional<Rules> scene_rules) {
        std::optional<World> loaded;
        if (scene_rules) {
            ParticleSimulation scene({4, 4});
            scene.set_rules(*scene_rules);
            loaded = capture_world(scene, gen);
        }
        return starting_world(parse(std::move(words)).command, std::move(loaded)).get_rules();
    };
    // For a new world --rules decides if given, then --play asks for natural rules, and otherwise
    // they are classic.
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
