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
// The classic pass, over the whole row.
void material_pass(StepWorld& world, int y);

// The natural pass over the cells x0 to x1 - 1 of row y, as above, but each particle acts once
// a step wherever it moves, what the pass changes anywhere acts only from the next step and
// counts as what it was until then (see PassMark), the span is taken left to right in even steps
// and right to left in odd ones, plants grow, and every chance and colour is a keyed draw of the
// acting particle's cell (CellDraws). What a particle's turn changes around it, and whether it
// might have done something had it drawn otherwise, go to world.activity. The natural step clears
// the marks as it begins.
void natural_material_pass(StepWorld& world, int y, int x0, int x1);

}  // namespace step
