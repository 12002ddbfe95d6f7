#include "step/step.hpp"

#include "step/classic_rules.hpp"
#include "step/natural_rules.hpp"
#include "step/sweep.hpp"

namespace step {

// Flattened: every call a step makes is inlined into it, so the compiler sees each visit whole
// and no visit pays for a call.
[[gnu::flatten]] void classic_step(StepWorld& world) {
    Sweep<ClassicRules>(world).run(false);
}

[[gnu::flatten]] void natural_step(StepWorld& world) {
    Sweep<NaturalRules>(world).run(false);
    if (world.air != nullptr) {
        air_after_sweep(world);
    }
}

void natural_step_by_visits(StepWorld& world) {
    Sweep<NaturalRules>(world).run(true);
    if (world.air != nullptr) {
        air_after_sweep(world);
    }
}

}  // namespace step
