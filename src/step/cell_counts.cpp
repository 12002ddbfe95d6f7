/*
 * Keeps the cell counts by single changes or a full recount, both through count_material_change.
 */
#include "step/changes.hpp"
#include "step/step.hpp"

namespace step {

void count_change(CellCounts& counts, const StepTables& tables, MaterialID before,
                  MaterialID after) {
    count_material_change(counts, tables, before, after);
}

void count_cells(CellCounts& counts, const StepTables& tables, const std::vector<Particle>& cells) {
    counts = CellCounts{};
    for (const Particle& particle : cells) {
        // Counted as a change from air, so an air cell cancels itself out.
        count_material_change(counts, tables, MaterialID::Air, particle.material);
    }
    counts.known = true;
}

}  // namespace step
