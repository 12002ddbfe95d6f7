#pragma once

#include "sand/particles.hpp"

#include <gtest/gtest.h>

#include <vector>

// Fills the catalogue once for a test suite, as start-up does before anything reads it.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};

// Keeps a test's changes to the catalogue inside the test: holds a copy of the four tables it
// may change and puts them back, with everything the step derives from them, on every way out of
// the scope, a failed ASSERT's early return included. Later tests of the program then meet the
// catalogue start-up wrote, whatever this one did to it.
class CatalogueRestorer {
public:
    CatalogueRestorer()
        : saved_behaviors(behaviors),
          saved_materials(materials),
          saved_traits(material_traits),
          saved_reactions(reactions) {}
    ~CatalogueRestorer() {
        behaviors = saved_behaviors;
        materials = saved_materials;
        material_traits = saved_traits;
        reactions = saved_reactions;
        derive_step_tables();
    }
    CatalogueRestorer(const CatalogueRestorer&) = delete;
    CatalogueRestorer& operator=(const CatalogueRestorer&) = delete;

private:
    const Table<Behavior, BehaviorID> saved_behaviors;
    const Table<Material, MaterialID> saved_materials;
    const Table<MaterialTraits, MaterialID> saved_traits;
    const std::vector<Reaction> saved_reactions;
};
