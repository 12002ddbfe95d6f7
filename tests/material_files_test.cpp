/*
 * Runs TOML material files through the catalogue builder and checks both what an accepted file
 * adds and the exact words with which a bad one is refused. Small text builders make each file
 * from a valid one with a single change, so a refusal can be traced to that change. Most tests
 * hand text straight to the builder on top of the carried records; the last writes real files and
 * loads them from disk. Expected messages carry line and column, so the layout of the shared texts
 * is part of what is tested.
 */
#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_files.hpp"
#include "sand/particle_simulation.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A player's material files: what they add, and why a bad one is refused.

namespace {

const char* const good_material = R"([[material]]
name = "fizz"
group = "powders"
moves = "powder"
density = 1.0
color = [200, 10, 200]
color_spread = 4
description = "turns water into salt"

[[reaction]]
a = "fizz"
b = "water"
a_becomes = "fizz"
b_becomes = "salt"
chance = 1.0
)";

// A material of name `name` with nothing more than it must have.
std::string plain(const std::string& name, const std::string& more = "") {
    return "[[material]]\nname = \"" + name +
           "\"\ngroup = \"solids\"\nmoves = \"solid\"\ndensity = 4.0\ncolor = [1, 2, 3]\n" + more;
}

// `text` with its first `from` put as `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
    // If `from` does not occur, find gives npos and replace throws std::out_of_range, so a case
    // whose pattern has gone stale fails loudly instead of testing unchanged text.
    return text.replace(text.find(from), from.size(), to);
}

// Gives the refusal's message, or an empty string when the text is accepted. Each call starts from
// the carried records and drops what was added, so no case can affect the next.
std::string add(const std::string& text) {
    CatalogueRecords added;
    const CatalogueBuild build = add_material_text(carried_records(), text, "mine.toml", added);
    return build.error ? build.error->message() : "";
}

TEST(MaterialFiles, ABadFileIsRefusedWithWhereAndWhat) {
    const std::size_t room = material_capacity - carried_catalogue()->count;
    std::string too_many;
    // The bound is inclusive on purpose: room + 1 materials are made, one more than fits.
    for (std::size_t k = 0; k <= room; ++k) {
        std::string name = "extra-";
        // Writes k in base 26 as letters, lowest digit first, since names may not hold digits. The
        // size test lets k = 0 have its one letter: 0 gives "extra-a", 1 gives "extra-b" and 26
        // gives "extra-ab".
        for (std::size_t n = k; n > 0 || name.size() == 6; n /= 26) {
            name += static_cast<char>('a' + n % 26);
        }
        too_many += plain(name);
    }
    // In the looping case gloop changes above 100 and glop changes back below 200, so at any
    // temperature between them, such as the 150 reported, neither could settle.
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"not TOML", "[[material]\nname = 1\n", "mine.toml:1:12: not TOML: "},
        {"an unknown key", plain("gloop", "colour = [1, 2, 3]\n"),
         "mine.toml:7:1: unknown key 'colour'"},
        {"an unknown table", "[[materials]]\nname = \"x\"\n",
         "mine.toml:1:3: unknown key 'materials': a file holds [[material]] and [[reaction]] "
         "tables"},
        {"a value of the wrong kind", plain("gloop", "burns = \"yes\"\n"),
         "mine.toml:7:9: 'burns' wants true or false"},
        {"a number out of range", plain("gloop", "color_spread = 300\n"),
         "mine.toml:7:16: 'color_spread' wants a whole number from 0 to 255"},
        {"a way of moving there is none of", with(plain("gloop"), "\"solid\"", "\"fly\""),
         "mine.toml:4:9: 'moves' wants \"solid\", \"powder\", \"liquid\" or \"gas\", not \"fly\""},
        {"a field left out", "[[material]]\nname = \"gloop\"\n",
         "mine.toml:1:1: a material needs 'group'"},
        {"a bad name", plain("Gloop"),
         "mine.toml:1:1: the name 'Gloop' is not 1 to 32 lower-case letters and hyphens"},
        {"a name taken by a built-in material", plain("sand"),
         "mine.toml:1:1: the name 'sand' is taken"},
        {"a name taken twice in the file", plain("gloop") + plain("gloop"),
         "mine.toml:7:1: the name 'gloop' is taken"},
        {"an unknown material in a phase change",
         plain("gloop", "above = 10.0\nbecomes_above = \"goo\"\n"),
         "mine.toml:8:17: no material is named 'goo'"},
        {"a phase change without its temperature", plain("gloop", "becomes_above = \"sand\"\n"),
         "mine.toml:1:1: a phase change needs both its temperature and what it becomes"},
        {"an unknown material in a reaction",
         std::string(good_material) + "[[reaction]]\na = \"fizz\"\nb = \"unobtainium\"\n"
                                      "a_becomes = \"air\"\nb_becomes = \"air\"\nchance = 0.5\n",
         "mine.toml:18:5: no material is named or tagged 'unobtainium'"},
        {"a chance above 1", with(good_material, "chance = 1.0", "chance = 1.5"),
         "mine.toml:15:10: 'chance' wants a chance from 0 to 1"},
        {"phase changes that loop",
         plain("gloop", "above = 100.0\nbecomes_above = \"glop\"\n") +
             plain("glop", "below = 200.0\nbecomes_below = \"gloop\"\n"),
         "mine.toml:1:1: the phase changes of 'gloop' lead back to it at 150 degrees"},
        {"two things kept in one state", plain("gloop", "burns = true\nlifetime = 5\n"),
         "mine.toml:1:1: 'burns' and 'lifetime' would both keep the particle's state"},
        {"more materials than the catalogue has room for", too_many,
         "the catalogue has room for 255 materials, and this is material 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = add(c.text);
        // An expected message ending in a space is only a prefix: what follows is the detail of
        // the syntax error, which is not pinned down here.
        if (c.message.back() == ' ') {
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        } else if (c.message.rfind("mine.toml", 0) == 0) {
            EXPECT_EQ(message, c.message);
        } else {
            // The message about room is given without a position, so it may stand anywhere in the
            // refusal.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// A file adds its material after the carried ones, and its reaction steps: fizz turns the water
// beside it into salt.
TEST(MaterialFiles, AGoodFileAddsAMaterialWithAReaction) {
    CatalogueRecords added;
    CatalogueBuild build = add_material_text(carried_records(), good_material, "mine.toml", added);
    ASSERT_FALSE(build.error) << build.error->message();
    // The catalogue is moved out only after the error check, and shared because both simulations
    // below use it.
    const auto catalogue = std::make_shared<const Catalogue>(std::move(build.catalogue));
    ASSERT_EQ(catalogue->count, carried_catalogue()->count + 1);
    const std::optional<MaterialID> fizz = catalogue->find("fizz");
    ASSERT_TRUE(fizz);
    // Ids count from 0, so the first added material gets the old count as its id and the carried
    // ids keep their values.
    EXPECT_EQ(static_cast<std::size_t>(*fizz), carried_catalogue()->count);
    for (const Rules rules : {Rules::Classic, Rules::Natural}) {
        gen.seed(1);
        ParticleSimulation sim({8, 8}, catalogue);
        sim.set_rules(rules);
        for (int x = 0; x < 8; ++x) {
            // Fizz fills x = 0 to 3 and water x = 4 to 7, so the water at x = 4 is the one
            // touching fizz. With a chance of 1.0 a single update must turn it to salt.
            place(sim, x, 7, x < 4 ? *fizz : MaterialID::Water);
        }
        sim.update();
        EXPECT_EQ(ParticleSimulationProbe::cell(sim, 4, 7).material, MaterialID::Salt)
            << rules_name(rules);
    }
}

// A file's material that carries a tag joins the reactions that name the tag, the built-in ones
// too: acid eats what is tagged eaten-by-acid.
TEST(MaterialFiles, AFilesTagJoinsTheReactionsThatNameIt) {
    CatalogueRecords added;
    const CatalogueBuild build = add_material_text(
        carried_records(), plain("gloop", "tags = [\"eaten-by-acid\"]\n"), "mine.toml", added);
    ASSERT_FALSE(build.error) << build.error->message();
    const MaterialID gloop = *build.catalogue.find("gloop");
    bool eaten = false;
    for (const Reaction& reaction : build.catalogue.reactions) {
        // The tag is looked for as the set of materials on the reaction's `b` side, with acid as
        // `a`.
        eaten = eaten || (reaction.a == MaterialID::Acid && reaction.b.contains(gloop));
    }
    EXPECT_TRUE(eaten);
    // Building with a file must leave the shared carried catalogue as it was.
    EXPECT_FALSE(carried_catalogue()->find("gloop"));
}

// Files are added in turn; one refused adds nothing, and those after it are added to the rest.
TEST(MaterialFiles, ARefusedFileLeavesTheOthers) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("siltbox-materials-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    const std::string first = write("a.toml", good_material);
    const std::string bad = write("b.toml", plain("sand"));
    const std::string last = write("c.toml", plain("gloop"));
    write("notes.txt", "not a material file");
    // The text file is passed over, and the rest must come in name order.
    EXPECT_EQ(material_files_in(folder.string()), (std::vector<std::string>{first, bad, last}));
    EXPECT_TRUE(material_files_in((folder / "none").string()).empty());

    // The missing file is named directly, since a folder listing could not yield it.
    const CatalogueLoad load =
        load_material_files({first, bad, last, (folder / "missing.toml").string()});
    ASSERT_EQ(load.refusals.size(), 2u);
    EXPECT_EQ(load.refusals[0], bad + ":1:1: the name 'sand' is taken");
    EXPECT_EQ(load.refusals[1], (folder / "missing.toml").string() + ": cannot be opened");
    // Two of the four were accepted, including the one after the refused file.
    EXPECT_EQ(load.catalogue->count, carried_catalogue()->count + 2);
    EXPECT_TRUE(load.catalogue->find("fizz"));
    EXPECT_TRUE(load.catalogue->find("gloop"));
    std::filesystem::remove_all(folder);
}

}  // namespace
