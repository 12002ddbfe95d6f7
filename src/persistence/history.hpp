#pragma once

#include "persistence/packed_world.hpp"
#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Undo and redo over whole worlds. The caller records the world right before each change that
// the user should be able to take back (a brush stroke, a revert from a file); undo returns the
// world recorded last and keeps the present for redo. Every world is kept compressed, so that
// a hundred steps of the largest world fit in a few tens of MiB.
class History {
public:
    // How many steps are kept; the oldest go first.
    static constexpr std::size_t default_capacity = 100;

    explicit History(std::size_t capacity = default_capacity);

    // Keeps `world` and `engine` as the step to go back to, and drops everything that could be
    // redone: a new change starts a new line of history.
    void record(const ParticleSimulation& world, const Mt19937::State& engine);

    // The world before the last recorded change, or nothing when there is none. The present
    // (`current`, `engine`) is kept so that redo can return to it. When the kept world is
    // damaged, nothing is returned and nothing changes, and `error` (if given) says why.
    std::optional<World> undo(const ParticleSimulation& current, const Mt19937::State& engine,
                              std::string* error = nullptr);
    // The world as it was at the last undo, or nothing when there is nothing to redo; a damaged
    // one as undo's.
    std::optional<World> redo(const ParticleSimulation& current, const Mt19937::State& engine,
                              std::string* error = nullptr);

    std::size_t undo_steps() const { return done.size(); }
    std::size_t redo_steps() const { return undone.size(); }
    // Bytes the kept steps take on the heap.
    std::size_t memory_bytes() const;

private:
    // Tests damage the kept bytes through it.
    friend struct HistoryRecords;

    std::size_t capacity;
    std::deque<PackedWorld> done;
    std::vector<PackedWorld> undone;
};
