#include "persistence/history.hpp"

#include <zlib.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

// Bytes per cell in the unpacked planes: the material, the temperature's four bytes, the
// colour's four channels and the state. The moved flag is not kept: a restored world starts a
// step anyway.
constexpr std::size_t plane_count = 10;

}  // namespace

History::History(std::size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}

// The cells are split into planes, each one byte of every cell in turn: all materials, then the
// lowest byte of every temperature, and so on. Neighbouring cells mostly share a material and
// have close temperatures, so each plane holds long runs that zlib shrinks far better than the
// interleaved records; the colours' random shades are what remains.
History::Snapshot History::pack(const ParticleSimulation& world, const Mt19937::State& engine) {
    const std::vector<Particle>& cells = world.get_cells();
    const std::size_t count = cells.size();
    std::vector<unsigned char> planes(count * plane_count);
    for (std::size_t i = 0; i < count; ++i) {
        const Particle& cell = cells[i];
        unsigned char temp[4];
        std::memcpy(temp, &cell.temp, sizeof temp);
        planes[i] = static_cast<unsigned char>(cell.material);
        planes[count + i] = temp[0];
        planes[2 * count + i] = temp[1];
        planes[3 * count + i] = temp[2];
        planes[4 * count + i] = temp[3];
        planes[5 * count + i] = cell.color.r;
        planes[6 * count + i] = cell.color.g;
        planes[7 * count + i] = cell.color.b;
        planes[8 * count + i] = cell.color.a;
        planes[9 * count + i] = cell.state;
    }

    Snapshot snapshot;
    snapshot.size = world.get_size();
    snapshot.step_count = world.get_step_count();
    snapshot.engine = engine;
    uLongf packed_size = compressBound(static_cast<uLong>(planes.size()));
    snapshot.packed.resize(packed_size);
    // The fastest level: a stroke begins with this. On a busy world of random shades and
    // spread temperatures the default level saves about a tenth and takes a third longer.
    if (compress2(snapshot.packed.data(), &packed_size, planes.data(),
                  static_cast<uLong>(planes.size()), Z_BEST_SPEED) != Z_OK) {
        // With a buffer of compressBound's size the only failure left is memory.
        throw std::bad_alloc();
    }
    snapshot.packed.resize(packed_size);
    snapshot.packed.shrink_to_fit();
    return snapshot;
}

World History::unpack(const Snapshot& snapshot) {
    const std::size_t count =
        static_cast<std::size_t>(snapshot.size.x) * static_cast<std::size_t>(snapshot.size.y);
    std::vector<unsigned char> planes(count * plane_count);
    uLongf planes_size = static_cast<uLongf>(planes.size());
    // Only pack() made these bytes, into a buffer of exactly this size.
    uncompress(planes.data(), &planes_size, snapshot.packed.data(),
               static_cast<uLong>(snapshot.packed.size()));

    World world;
    world.size = snapshot.size;
    world.step_count = snapshot.step_count;
    world.random_state = snapshot.engine;
    world.cells.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Particle& cell = world.cells[i];
        const unsigned char temp[4] = {planes[count + i], planes[2 * count + i],
                                       planes[3 * count + i], planes[4 * count + i]};
        cell.material = static_cast<MaterialID>(planes[i]);
        std::memcpy(&cell.temp, temp, sizeof temp);
        cell.color = sf::Color(planes[5 * count + i], planes[6 * count + i], planes[7 * count + i],
                               planes[8 * count + i]);
        cell.state = planes[9 * count + i];
        cell.moved = false;
    }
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
