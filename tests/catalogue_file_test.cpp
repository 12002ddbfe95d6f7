#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "support/catalogue_dump.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built-in file makes, field for field and reaction for reaction, the catalogue that the
// program's rows in C++ made before the file took their place (tests/data/builtin_catalogue.txt
// is what those rows made, but that salt water now carries a spark, which keeps it in its state):
// the classic worlds step under the same values as ever.
TEST(BuiltinFile, MakesTheCatalogueTheRowsMade) {
    const std::string recorded = file_text("tests/data/builtin_catalogue.txt");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(catalogue_dump::all(make_builtin_catalogue()), recorded);
}

// Numbers are never reused or reordered: files store them, and the code names them.
TEST(BuiltinFile, HoldsTheEnumeratedMaterialsAtTheirNumbers) {
    const Catalogue& catalogue = *builtin_catalogue();
    ASSERT_EQ(catalogue.count, static_cast<std::size_t>(MaterialID::COUNT));
    EXPECT_STREQ(catalogue.name(MaterialID::Steam), "steam");
    EXPECT_STREQ(catalogue.name(MaterialID::Wood), "wood");
    EXPECT_STREQ(catalogue.name(MaterialID::SaltWater), "salt-water");
    EXPECT_STREQ(catalogue.name(MaterialID::Drain), "drain");
}

}  // namespace
