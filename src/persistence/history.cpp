#include "persistence/history.hpp"

#include "persistence/cell_planes.hpp"

#include <zlib.h>

#include <utility>

namespace {

// Every byte of a temperature and a colour in a plane of its own: a hundred busy steps of the
// largest world then take about a fifth less than with each cell's bytes side by side.
constexpr PlaneLayout layout{FieldBytes::Apart, true};

}  // namespace

History::History(std::size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}

History::Snapshot History::pack(const ParticleSimulation& world, const Mt19937::State& engine) {
    Snapshot snapshot;
    snapshot.size = world.get_size();
    snapshot.step_count = world.get_step_count();
    snapshot.engine = engine;
    snapshot.rules = world.get_rules();
    // The fastest level: a stroke begins with this. On a busy world of random shades and
    // spread temperatures the default level saves about a tenth and takes a third longer.
    snapshot.packed = compress_planes(cells_to_planes(world.get_cells(), layout), Z_BEST_SPEED);
    // A hundred of these are kept: none holds more room than its bytes.
    snapshot.packed.shrink_to_fit();
    return snapshot;
}

World History::unpack(const Snapshot& snapshot) {
    const std::size_t count =
        static_cast<std::size_t>(snapshot.size.x) * static_cast<std::size_t>(snapshot.size.y);
    std::vector<std::uint8_t> planes(count * layout.bytes_per_cell());
    uLongf planes_size = static_cast<uLongf>(planes.size());
    // Only pack() made these bytes, from planes of exactly this size.
    uncompress(planes.data(), &planes_size, snapshot.packed.data(),
               static_cast<uLong>(snapshot.packed.size()));

    World world;
    world.size = snapshot.size;
    world.step_count = snapshot.step_count;
    world.random_state = snapshot.engine;
    world.rules = snapshot.rules;
    world.cells = planes_to_cells(planes.data(), count, layout);
    return world;
}

void History::record(const ParticleSimulation& world, const Mt19937::State& engine) {
    undone.clear();
    done.push_back(pack(world, engine));
    while (done.size() > capacity) {
        done.pop_front();
    }
}

std::optional<World> History::undo(const ParticleSimulation& current,
                                   const Mt19937::State& engine) {
    if (done.empty()) {
        return std::nullopt;
    }
    undone.push_back(pack(current, engine));
    World earlier = unpack(done.back());
    done.pop_back();
    return earlier;
}

std::optional<World> History::redo(const ParticleSimulation& current,
                                   const Mt19937::State& engine) {
    if (undone.empty()) {
        return std::nullopt;
    }
    done.push_back(pack(current, engine));
    World later = unpack(undone.back());
    undone.pop_back();
    return later;
}

std::size_t History::memory_bytes() const {
    std::size_t bytes = 0;
    for (const Snapshot& snapshot : done) {
        bytes += sizeof snapshot + snapshot.packed.capacity();
    }
    for (const Snapshot& snapshot : undone) {
        bytes += sizeof snapshot + snapshot.packed.capacity();
    }
    return bytes + undone.capacity() * sizeof(Snapshot) - undone.size() * sizeof(Snapshot);
}
