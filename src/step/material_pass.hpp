#pragma once

#include "step/step.hpp"

// Part of the step: included by the step's own files alone.

namespace step {

// What the particles of row y do besides moving and changing phase, as their traits and the
// reaction table say (react, age, burn, sprout, clone, drain; see Mechanisms). Runs before the
// row's visits, for the materials that do any of it (never the classic ones), one material
// after another in the catalogue's order and each material's particles left to right, as the row
// held them when the pass began. A particle that the pass makes or changes acts at its next step.
//
// Natural: as above, but each particle acts once a step wherever it moves, what the pass changes
// anywhere acts only from the next step and counts as what it was until then (see PassMark), a
// row is visited left to right in even steps and right to left in odd ones, and plants grow. The
// natural step clears the marks as it begins.
void material_pass(StepWorld& world, int y, bool natural);

}  // namespace step
