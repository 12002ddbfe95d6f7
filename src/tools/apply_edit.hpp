#pragma once

#include "geometry/cell_mask.hpp"
#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "tools/edit.hpp"
#include "tools/fill.hpp"

// Marking an edit's cells and making it: the one way the window's tools and the command line's
// edits change the world, so that the same edit gives the same cells and, from the same state of
// gen, the same colours.

// An edit and the cells it covers, marked for one world after another: the mask and the fill's
// stack are kept from edit to edit, so that once grown for a world, marking allocates nothing.
class EditCells {
public:
    // Marks the cells `edit` covers in `sim` (what lies off the grid is dropped) and keeps the
    // edit with them, to be made.
    const CellMask& mark(const ParticleSimulation& sim, const Edit& edit);
    const CellMask& marked() const { return mask; }
    bool empty() const { return mask.empty(); }
    void clear() { mask.clear(); }

    // Makes the edit last marked over its cells.
    void make(ParticleSimulation& sim) const;
    // The same as one step of history, recorded before it, when it changes anything (a line, a
    // rectangle, a fill). Returns whether it did.
    bool make_as_step(ParticleSimulation& sim, History& history) const;

private:
    Edit edit;
    CellMask mask;
    RegionFill fill;
};

// Marks and makes one edit: what each of the command line's edits is.
void make_edit(ParticleSimulation& sim, const Edit& edit, EditCells& cells);

// What an edit's tool does over cells marked in any way, whatever they are: paint, heat or
// ignite them, and whether that would change any.
void apply_action(ParticleSimulation& sim, const CellMask& cells, const Edit& edit);
bool action_changes(const ParticleSimulation& sim, const CellMask& cells, const Edit& edit);

// apply_action as one step of history, when it changes anything. Returns whether it did.
bool apply_as_step(ParticleSimulation& sim, History& history, const CellMask& cells,
                   const Edit& edit);
