#pragma once

#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "step/heat.hpp"
#include "step/moves.hpp"
#include "step/step_tables.hpp"
#include "step/sweep_block.hpp"

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// The classic rules, the world as it always was, as the sweep asks for them (see Sweep): heat
// with all eight neighbours, the phase change tested against the temperature the visit began
// with, a move drawn with two words of the engine, every row left to right.
struct ClassicRules {
    // Both thresholds are tested, the lower one after the upper one's push: should both fire,
    // the lower one wins and the two pushes cancel.
    static constexpr bool tests_both_thresholds = true;

    // A visit leaves air alone; a particle that has moved in this step still exchanges heat and
    // changes phase, and only stays.
    static bool passes_over(MaterialID material, bool /*moved*/) {
        return material == MaterialID::Air;
    }
    static const StepMaterial& thresholds(const StepTables& tables, MaterialID material) {
        return tables.materials[material];
    }
    // The visit's phase change tests, and starts from, the temperature it began with.
    static float tested(float start, float /*exchanged*/) { return start; }

    // Heat with the neighbours `inside` says lie on the grid, in move order, as the grid holds
    // them now: those visited already in this sweep give their new temperature.
    template <class Inside, class Neighbor>
    static float exchanged(const StepTables& /*tables*/, MaterialID /*material*/, float temp,
                           Inside inside, Neighbor neighbor) {
        HeatExchange heat(temp);
        for (int k = 0; k < 8; ++k) {
            if (inside(k)) {
                heat.take_from(neighbor(k));
            }
        }
        return clamp_temperature(temp + heat.delta());
    }
    static float exchanged(const StepTables& /*tables*/, const SweepBlock& block,
                           MaterialID /*material*/) {
        return exchanged_temperature(block);
    }

    static int draw(const StepTables& tables, const StepMaterial& mover, unsigned open,
                    Mt19937& engine) {
        return draw_move(tables, mover, open, engine);
    }
};

}  // namespace step
