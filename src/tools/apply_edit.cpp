/*
 * Turns an edit into a mask of cells and then changes those cells, as two separate steps, so that
 * a caller can look at the mask before anything is painted. The mark step keeps the edit beside
 * its mask, and the make step reads them back, so it acts on whatever was marked last. The free
 * functions take a mask marked elsewhere and choose the simulation's call from the edit's tool.
 * The variants that make a step of history first ask whether anything would change, then record,
 * then act, in that order.
 */
#include "tools/apply_edit.hpp"

#include <vector>

namespace {

// The square brush painting into empty cells around one cell: the plain run's brush and
// --paint's, which paint as they always have, cell for cell and draw for draw of gen.
bool classic_square(const Edit& edit) {
    return edit.cells == Edit::Cells::Brush && edit.tool == Edit::Tool::Paint && !edit.replace &&
           edit.brush.shape == BrushShape::Square;
}

}  // namespace

const CellMask& EditCells::mark(const ParticleSimulation& sim, const Edit& marked_edit) {
    edit = marked_edit;
    // The brush, line and rectangle marks only add to the mask and clip to its size, so it has to
    // be emptied and sized for this world before them.
    mask.reset(sim.get_size());
    switch (edit.cells) {
        case Edit::Cells::Brush:
            mark_brush(mask, edit.brush.shape, edit.brush.size, edit.from);
            break;
        case Edit::Cells::Line:
            mark_line(mask, edit.brush.shape, edit.brush.size, edit.from, edit.to);
            break;
        case Edit::Cells::Rectangle:
            mark_rectangle(mask, edit.from, edit.to);
            break;
        case Edit::Cells::Fill:
            // Unlike the other shapes, a fill also reads the tool, the material and the replace
            // flag, so the same cell can give different marks for different edits.
            mark_fill(fill, sim, edit.from, edit, mask);
            break;
    }
    return mask;
}

void EditCells::make(ParticleSimulation& sim) const {
    // This path works from the edit's centre and size and does not read the mask. A square brush
    // that heats, or that paints with replace set, goes through the mask instead.
    if (classic_square(edit)) {
        // The marked cells are the square's; the brush's own loop paints them.
        sim.brush_at_cell(edit.brush.size, edit.from, edit.material);
        return;
    }
    apply_action(sim, mask, edit);
}

bool EditCells::make_as_step(ParticleSimulation& sim, History& history) const {
    if (!action_changes(sim, mask, edit)) {
        return false;
    }
    // Has to come before make: the record takes the world and gen's state as they stand before the
    // change.
    history.record(sim, gen.get_state());
    make(sim);
    return true;
}

void make_edit(ParticleSimulation& sim, const Edit& edit, EditCells& cells) {
    cells.mark(sim, edit);
    cells.make(sim);
}

bool action_changes(const ParticleSimulation& sim, const CellMask& cells, const Edit& edit) {
    switch (edit.tool) {
        case Edit::Tool::Paint:
            return sim.paint_changes(cells, edit.material, edit.replace);
        case Edit::Tool::Heat: {
            bool any = false;
            const std::vector<Particle>& grid = sim.get_cells();
            const int width = sim.get_size().x;
            cells.for_each([&](sf::Vector2i at) {
                // The index is row times width plus column, so the mask must have been marked for
                // a world of this size: at width 10, cell (3, 2) is index 23.
                any = any || grid[static_cast<std::size_t>(at.y * width + at.x)].material !=
                                 MaterialID::Air;
            });
            // Zero degrees, or a mask with nothing but air under it, counts as no change and so
            // makes no step.
            return any && edit.degrees != 0.0f;
        }
        case Edit::Tool::Ignite:
            return sim.ignite_changes(cells);
    }
    // Reached only with a tool value outside the enum, since each case above returns.
    return false;
}

void apply_action(ParticleSimulation& sim, const CellMask& cells, const Edit& edit) {
    switch (edit.tool) {
        case Edit::Tool::Paint:
            sim.paint_cells(cells, edit.material, edit.replace);
            return;
        case Edit::Tool::Heat:
            sim.heat_cells(cells, edit.degrees);
            return;
        case Edit::Tool::Ignite:
            sim.ignite_cells(cells);
            return;
    }
}

bool apply_as_step(ParticleSimulation& sim, History& history, const CellMask& cells,
                   const Edit& edit) {
    if (!action_changes(sim, cells, edit)) {
        return false;
    }
    history.record(sim, gen.get_state());
    apply_action(sim, cells, edit);
    return true;
}
