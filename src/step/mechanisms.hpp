#pragma once

#include "platform/values.hpp"
#include "sand/particles.hpp"
#include "step/age.hpp"
#include "step/burn.hpp"
#include "step/clone.hpp"
#include "step/conduct.hpp"
#include "step/drain.hpp"
#include "step/grow.hpp"
#include "step/react.hpp"
#include "step/sprout.hpp"
#include "step/step_tables.hpp"

// Part of the step: included by the step's own files alone.

namespace step {

// What one material does besides moving and changing phase, each mechanism's parameters from
// its file: worked out once from the catalogue, into the step's tables.
struct MaterialMechanisms {
    Reacting classic_reactions;
    Reacting natural_reactions;
    Ageing age;
    Burning burn;
    Sprouting sprout;
    Growing grow;
    Cloning clone;
    Draining drain;
    Conducting electricity;
};

struct MechanismTable {
    Table<MaterialMechanisms, MaterialID> materials;
};

// What one particle of a newer material does in its row's pass before the visits, each
// mechanism in the order written here. A mechanism that turns the particle into something else
// ends its part for this step: what the new material does starts at the next step. The natural
// rules have reactions of their own, and plants that grow upward.
template <class Turn>
void run_mechanisms(Turn& turn, const MaterialMechanisms& rules) {
    const Reacting& reactions = Turn::natural ? rules.natural_reactions : rules.classic_reactions;
    if (react(turn, reactions) || age(turn, rules.age) || burn(turn, rules.burn) ||
        sprout(turn, rules.sprout)) {
        return;
    }
    if constexpr (Turn::natural) {
        grow(turn, rules.grow);
    }
    clone(turn, rules.clone);
    drain(turn, rules.drain);
    conduct(turn, rules.electricity);
}

}  // namespace step
