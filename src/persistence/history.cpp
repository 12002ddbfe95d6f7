/*
 * Keeps two stacks of packed worlds, one to go back to and one to go forward to. Recording pushes
 * onto the first and empties the second; undo and redo each unpack the top of one and push the
 * packed present onto the other. Both change the stacks only after unpacking has succeeded.
 */
#include "persistence/history.hpp"

#include <string>
#include <utility>

namespace {

// The world `kept` holds, or nothing, with why in `error`, when its bytes are damaged.
std::optional<World> unpack_kept(const PackedWorld& kept, std::string* error) {
    UnpackedWorld unpacked = unpack(kept);
    if (!unpacked.world && error != nullptr) {
        *error = "the kept world is damaged (" + unpacked.error + ")";
    }
    // Moved explicitly, as returning a member of a local would otherwise copy the whole world.
    return std::move(unpacked.world);
}

}  // namespace

// At least 1, or record would drop the world it had just pushed.
History::History(std::size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}

void History::record(const ParticleSimulation& world, const Mt19937::State& engine) {
    undone.clear();
    done.push_back(pack(world, engine));
    while (done.size() > capacity) {
        done.pop_front();
    }
}

std::optional<World> History::undo(const ParticleSimulation& current, const Mt19937::State& engine,
                                   std::string* error) {
    if (done.empty()) {
        return std::nullopt;
    }
    PackedWorld present = pack(current, engine);
    std::optional<World> earlier = unpack_kept(done.back(), error);
    // A damaged world leaves the history as it was.
    if (earlier) {
        undone.push_back(std::move(present));
        done.pop_back();
    }
    return earlier;
}

std::optional<World> History::redo(const ParticleSimulation& current, const Mt19937::State& engine,
                                   std::string* error) {
    if (undone.empty()) {
        return std::nullopt;
    }
    PackedWorld present = pack(current, engine);
    std::optional<World> later = unpack_kept(undone.back(), error);
    if (later) {
        // Needs no trimming: each redo puts back a step that an undo took out, so both stacks
        // together stay within capacity.
        done.push_back(std::move(present));
        undone.pop_back();
    }
    return later;
}

std::size_t History::memory_bytes() const {
    std::size_t bytes = 0;
    for (const PackedWorld& world : done) {
        bytes += sizeof world + world.heap_bytes();
    }
    for (const PackedWorld& world : undone) {
        bytes += sizeof world + world.heap_bytes();
    }
    // The vector's unused slots: with room for 8 and 5 in use, 3 more structs.
    return bytes + undone.capacity() * sizeof(PackedWorld) - undone.size() * sizeof(PackedWorld);
}
