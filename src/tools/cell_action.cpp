/*
 * Applies one action to a mask of cells, choosing the simulation's call by the action's kind,
 * however the mask was marked. The test for a change and the change itself switch over the same
 * kinds, so a new kind needs a case in both. The step variant lets the test decide whether
 * anything is recorded or done at all.
 */
#include "tools/cell_action.hpp"

#include <vector>

bool action_changes(const ParticleSimulation& sim, const CellMask& cells,
                    const CellAction& action) {
    switch (action.kind) {
        case CellAction::Kind::Paint:
            return sim.paint_changes(cells, action.material, action.replace);
        case CellAction::Kind::Heat: {
            bool any = false;
            const std::vector<Particle>& grid = sim.get_cells();
            const int width = sim.get_size().x;
            cells.for_each([&](sf::Vector2i at) {
                any = any || grid[static_cast<std::size_t>(at.y * width + at.x)].material !=
                                 MaterialID::Air;
            });
            // One covered cell that is not air is enough, but the degrees must differ from zero:
            // -5 counts as a change, 0 does not.
            return any && action.degrees != 0.0f;
        }
        case CellAction::Kind::Ignite:
            return sim.ignite_changes(cells);
    }
    return false;
}

void apply_action(ParticleSimulation& sim, const CellMask& cells, const CellAction& action) {
    switch (action.kind) {
        case CellAction::Kind::Paint:
            sim.paint_cells(cells, action.material, action.replace);
            return;
        case CellAction::Kind::Heat:
            sim.heat_cells(cells, action.degrees);
            return;
        case CellAction::Kind::Ignite:
            sim.ignite_cells(cells);
            return;
    }
}

bool apply_as_step(ParticleSimulation& sim, History& history, const CellMask& cells,
                   const CellAction& action) {
    if (!action_changes(sim, cells, action)) {
        return false;
    }
    history.record(sim, gen.get_state());
    apply_action(sim, cells, action);
    return true;
}
