#pragma once

#include "sand/particles.hpp"

#include <gtest/gtest.h>

// Fills the catalogue once for a test suite, as start-up does before anything reads it.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};
