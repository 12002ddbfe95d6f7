#pragma once

#include "catalogue/catalogue.hpp"
#include "platform/values.hpp"
#include "sand/particles.hpp"
#include "step/changes.hpp"
#include "step/rings.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// One particle's turn in its row's pass of the newer materials: what every mechanism (see
// mechanisms.hpp) reads and changes around it, and how.
//
// Under the natural rules (`Natural`) the pass defers what it does to the particles around:
// every particle it changes is marked fresh (see PassMark), acts as what it has become only from
// the next step, and until then is taken by its neighbours for what it was, so that a chain
// spreads as fast leftward as rightward, upward as downward, whichever order the pass visits in.
//
// `Ring` gives the neighbours' places in storage (see InsideRing and ListedRing); `Draws` the
// chances and the new particles' colours (EngineDraws, CellDraws: see step/draws.hpp).
template <class Ring, bool Natural, class Draws>
class ParticleTurn {
public:
    static constexpr bool natural = Natural;

    ParticleTurn(StepWorld& world, int index, const Ring& ring, Draws& draws)
        : world(world),
          tables(world.tables),
          ring(ring),
          cell(world.cells[index]),
          material(cell.material),
          index(index),
          draws(draws) {
        if constexpr (Natural) {
            std::memcpy(own_before.data(), &cell, sizeof(Particle));
        }
    }

    StepWorld& world;
    const StepTables& tables;
    const Ring& ring;
    Particle& cell;
    const MaterialID material;

    // Neighbour k, which the turn may change: under the natural rules it is kept as it stands
    // the first time, to tell afterwards whether the turn changed it (see changed).
    Particle& neighbor(std::size_t k) {
        Particle& p = world.cells[ring.index_of(k)];
        if constexpr (Natural) {
            const unsigned bit = 1u << k;
            if ((kept & bit) == 0) {
                kept |= bit;
                std::memcpy(neighbors_before[k].data(), &p, sizeof(Particle));
            }
        }
        return p;
    }
    // Neighbour k, read alone.
    const Particle& neighbor_view(std::size_t k) const { return world.cells[ring.index_of(k)]; }
    // Under the natural rules, whether the turn has changed the particle or a neighbour in what
    // it is and carries (the pass marks left out): every change goes through `cell` or neighbor,
    // so those kept are all it need compare.
    bool changed() const {
        bool differs = !same_cell(own_before, cell);
        for (unsigned rest = kept; rest != 0; rest &= rest - 1) {
            const std::size_t k = lowest(rest);
            differs = differs || !same_cell(neighbors_before[k], neighbor_view(k));
        }
        return differs;
    }
    static std::size_t lowest(unsigned bits) {
        return static_cast<std::size_t>(__builtin_ctz(bits));
    }
    bool chance(float p) { return draws.chance(p); }

    // Whether a particle is aflame now: fire, or what burns while it burns.
    bool aflame_now(const Particle& p) const {
        return tables.flame.contains(p.material) ||
               (p.state & tables.burn_state_masks[p.material]) != 0;
    }
    // Under the natural rules, a particle about to change is marked fresh, with what it was.
    void mark_changing(Particle& p) const {
        if constexpr (Natural) {
            if ((p.pass_marks & pass_fresh) == 0) {
                const unsigned was = aflame_now(p) ? unsigned{pass_was_aflame} : 0u;
                p.pass_marks |= static_cast<std::uint8_t>(unsigned{pass_fresh} | was);
            }
        }
    }
    // The particle itself becomes something else: its part of this step ends there.
    bool turn_into(MaterialID into) {
        mark_changing(cell);
        become(world, index, into, new_color(into));
        return true;
    }
    void neighbor_becomes(std::size_t k, MaterialID into) {
        mark_changing(neighbor(k));
        become(world, ring.index_of(k), into, new_color(into));
        around_known = false;
    }

    // The neighbours, bit k for neighbour k, that hold a material of `set`. Each neighbour is
    // read with no branch on what it holds: in a world of many materials such branches
    // mispredict at every particle, while the loops over the bits that are set run only for
    // what is really there. Under the natural rules only neighbours the pass has not changed
    // count (see settled).
    unsigned holding(MaterialSet set) {
        const unsigned found = holding_any(set);
        if constexpr (Natural) {
            // Read after holding_any, which works settled out.
            return found & settled;
        }
        return found;
    }
    // Every neighbour that holds one, changed or not.
    unsigned holding_any(MaterialSet set) {
        if (!around_known) {
            read_around();
        }
        return around.holding(set);
    }
    // Under the natural rules, the neighbours the pass has not changed in this step, and those it
    // has changed that had been aflame: bit k for neighbour k. Known once holding_any has run.
    unsigned settled_neighbors() const { return settled; }
    unsigned was_aflame_neighbors() const { return was_aflame; }

    // The particle burns through a step: under the natural rules what blasts adds its blast to
    // the air over it.
    void blast() {
        if constexpr (Natural) {
            if (world.air != nullptr && tables.air.materials[material].blast != 0) {
                world.air->burns(material, index % world.width, index / world.width);
            }
        }
    }

private:
    int index;
    Draws& draws;
    // What the neighbours hold, read once and again only after a mechanism has changed one.
    RingMaterials around;
    bool around_known = false;
    unsigned settled = 0xffu;
    unsigned was_aflame = 0;
    // Under the natural rules, the particle as its turn began, and the neighbours the turn has
    // reached for to change, bit k for neighbour k, as they stood then.
    // Left unset until they are written: setting them would cost every turn 144 bytes.
    using CellBytes = std::array<unsigned char, sizeof(Particle)>;
    CellBytes own_before;
    std::array<CellBytes, 8> neighbors_before;
    unsigned kept = 0;

    // Whether a particle holds what it held as `before`, its pass marks and padding aside: two
    // words of its bytes, masked.
    static bool same_cell(const CellBytes& before, const Particle& now) {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the masks are little-endian");
        static_assert(offsetof(Particle, pass_marks) == 2 && offsetof(Particle, temp) == 4 &&
                          offsetof(Particle, velocity_y) == 14,
                      "the masks below fit the particle's layout");
        constexpr std::uint64_t low_mask = ~std::uint64_t{0xffff0000u};
        constexpr std::uint64_t high_mask = ~(std::uint64_t{0xff} << 56);
        std::array<std::uint64_t, 2> was{};
        std::array<std::uint64_t, 2> is{};
        std::memcpy(was.data(), before.data(), sizeof(Particle));
        std::memcpy(is.data(), &now, sizeof(Particle));
        return (((was[0] ^ is[0]) & low_mask) | ((was[1] ^ is[1]) & high_mask)) == 0;
    }

    // Air has one colour; a particle made here takes it without a draw (which the brush,
    // erasing, makes as it always has).
    sf::Color new_color(MaterialID into) {
        return into == MaterialID::Air ? world.catalogue.materials[MaterialID::Air].base_color
                                       : draws.color(world.catalogue.materials[into]);
    }
    void read_around() {
        around.read(world.cells, ring, tables.count);
        if constexpr (Natural) {
            settled = 0;
            was_aflame = 0;
            constexpr unsigned fresh_aflame = pass_fresh | pass_was_aflame;
            // Unrolled, each neighbour's place a constant; one past the ring counts as neither.
#pragma GCC unroll 8
            for (std::size_t k = 0; k < 8; ++k) {
                const unsigned marks =
                    k < ring.size() ? unsigned{neighbor_view(k).pass_marks} : unsigned{pass_fresh};
                settled |= unsigned{(marks & pass_fresh) == 0} << k;
                was_aflame |= unsigned{(marks & fresh_aflame) == fresh_aflame} << k;
            }
        }
        around_known = true;
    }
};

}  // namespace step
