#include "catalogue/catalogue.hpp"
#include "support/catalogue_dump.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BuiltinFile, MakesTheCatalogueOfTheRows) {
    EXPECT_EQ(catalogue_dump::all(make_builtin_catalogue()),
              catalogue_dump::all(make_catalogue_of_rows()));
}

}  // namespace
