#pragma once

#include "geometry/cell_mask.hpp"
#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <cstdint>

// What a tool does to the cells it covers, whatever their shape: paint a material into them (Air
// erases), change their temperature, or light what burns.
struct CellAction {
    enum class Kind : std::uint8_t { Paint, Heat, Ignite };
    Kind kind = Kind::Paint;
    // Paint: the material, and whether it goes over what is there or only into air.
    MaterialID material = MaterialID::Air;
    bool replace = false;
    // Heat: the degrees added (negative: taken).
    float degrees = 0.0f;

    static CellAction paint(MaterialID material, bool replace) {
        return {Kind::Paint, material, replace, 0.0f};
    }
    static CellAction heat(float degrees) { return {Kind::Heat, MaterialID::Air, false, degrees}; }
    static CellAction ignite() { return {Kind::Ignite, MaterialID::Air, false, 0.0f}; }
};

// Whether the action would change any of the cells: what makes it a step of history.
bool action_changes(const ParticleSimulation& sim, const CellMask& cells, const CellAction& action);

void apply_action(ParticleSimulation& sim, const CellMask& cells, const CellAction& action);

// A whole action at once (a line, a rectangle, a fill): one step of history, recorded before it,
// when it changes anything. Returns whether it did.
bool apply_as_step(ParticleSimulation& sim, History& history, const CellMask& cells,
                   const CellAction& action);
