#pragma once

#include "sand/particles.hpp"
#include "step/rings.hpp"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Part of the step: included by sand/particle_simulation.cpp alone, so that the step
// compiles as one unit and every visit is inlined whole.

namespace step {

// What one particle of a newer material does in its row's pass before the visits, as its traits
// and the reaction table say: each mechanism a function of its own, run in the order of run().
// A mechanism that turns the particle into something else ends its part for this step: what the
// new material does starts at the next step.
//
// `Ring` gives the neighbours' places in storage (see InsideRing and ListedRing); `Become` makes
// the cell at an index a new particle of a material, in a colour, keeping the grid's counts.
template <class Ring, class Become>
class Mechanisms {
public:
    Mechanisms(Particle* cells, int index, const Ring& ring, Become become)
        : cells(cells),
          cell(cells[index]),
          index(index),
          material(cell.material),
          traits(material_traits[material]),
          ring(ring),
          become(become) {}

    void run() {
        if (react() || age() || burn() || sprout()) {
            return;
        }
        clone();
        drain();
    }

private:
    Particle* cells;
    Particle& cell;
    int index;
    MaterialID material;
    const MaterialTraits& traits;
    const Ring& ring;
    Become become;
    // What the neighbours hold, read once and again only after a mechanism has changed one.
    RingMaterials around;
    bool around_known = false;

    Particle& neighbor(std::size_t k) { return cells[ring.index_of(k)]; }
    static std::size_t lowest(unsigned bits) {
        return static_cast<std::size_t>(__builtin_ctz(bits));
    }

    // Air has one colour; a particle made here takes it without a draw from gen (which the brush,
    // erasing, makes as it always has).
    static sf::Color new_color(MaterialID into) {
        return into == MaterialID::Air ? materials[MaterialID::Air].base_color : random_color(into);
    }
    // The particle itself becomes something else.
    bool turn_into(MaterialID into) {
        become(index, into, new_color(into));
        return true;
    }
    void neighbor_becomes(std::size_t k, MaterialID into) {
        become(ring.index_of(k), into, new_color(into));
        around_known = false;
    }
    // The neighbours, bit k for neighbour k, that hold a material of `set`. Each neighbour is
    // read with no branch on what it holds: in a world of many materials such branches
    // mispredict at every particle, while the loops over the bits that are set run only for
    // what is really there.
    unsigned holding(MaterialSet set) {
        if (!around_known) {
            around.read(cells, ring);
            around_known = true;
        }
        return around.holding(set);
    }

    // The first reaction row and neighbour that come up, neighbours in list order, rows in the
    // table's order; one reaction a step.
    bool react() {
        for (unsigned candidates = holding(reactive_sets[material]); candidates != 0;
             candidates &= candidates - 1) {
            const std::size_t k = lowest(candidates);
            Particle& other = neighbor(k);
            for (const std::uint8_t row : reaction_rows[material]) {
                const Reaction& reaction = reactions[row];
                if (!contains(reaction.b, other.material) || !(cell.temp >= reaction.min_temp) ||
                    !(cell.temp <= reaction.max_temp) || !comes_up(reaction.chance)) {
                    continue;
                }
                if (reaction.b_becomes != other.material) {
                    neighbor_becomes(k, reaction.b_becomes);
                }
                if (reaction.a_becomes != material) {
                    return turn_into(reaction.a_becomes);
                }
                return false;
            }
        }
        return false;
    }

    // A particle with a lifetime counts it down, and at its end becomes what it ages into.
    bool age() {
        if (traits.lifetime == 0) {
            return false;
        }
        if (cell.state <= 1) {
            return turn_into(traits.ages_into);
        }
        --cell.state;
        return false;
    }

    // Burning: catching by its own heat or from anything aflame beside it, then burning at its
    // flame's heat for its steps, giving off into the air above, and ending as what it burns into.
    bool burn() {
        if (!traits.burns) {
            return false;
        }
        if (cell.state > 0) {
            cell.temp = std::max(cell.temp, traits.flame_temp);
            if (traits.gives_off != MaterialID::Air && comes_up(traits.give_off_chance)) {
                // Into the first air above it.
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    if (ring.above(k) && neighbor(k).material == MaterialID::Air) {
                        neighbor_becomes(k, traits.gives_off);
                        neighbor(k).temp = traits.flame_temp;
                        break;
                    }
                }
            }
            if (--cell.state == 0) {
                return turn_into(traits.burns_into);
            }
        } else if (cell.temp > traits.ignition_temp) {
            cell.state = traits.burn_steps;
        } else {
            unsigned lit = 0;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                lit |= unsigned{neighbor(k).state != 0} << k;
            }
            const bool aflame = (holding(flame_set) | (holding(burning_set) & lit)) != 0;
            if (aflame && comes_up(traits.catch_chance)) {
                cell.state = traits.burn_steps;
            }
        }
        return false;
    }

    // Growth: touching its soil and water, it sprouts.
    bool sprout() {
        if (traits.sprout_chance > 0.0f && holding(traits.soil) != 0 &&
            holding(traits.water) != 0 && comes_up(traits.sprout_chance)) {
            return turn_into(traits.sprouts_into);
        }
        return false;
    }

    // The cloner: takes the first material that touches it, then fills the air around it with it.
    void clone() {
        if (!traits.clones) {
            return;
        }
        if (cell.state == 0) {
            const unsigned takes = holding(clonable_set);
            if (takes != 0) {
                const MaterialID touching = neighbor(lowest(takes)).material;
                cell.state = static_cast<std::uint8_t>(static_cast<unsigned>(touching) + 1);
            }
            return;
        }
        const MaterialID cloned = static_cast<MaterialID>(cell.state - 1);
        for (unsigned air = holding(material_bit(MaterialID::Air)); air != 0; air &= air - 1) {
            const std::size_t k = lowest(air);
            if (comes_up(traits.clone_chance)) {
                neighbor_becomes(k, cloned);
                neighbor(k).temp = materials[cloned].paint_temp;
            }
        }
    }

    // The drain: swallows every particle that can move and touches it.
    void drain() {
        if (!traits.drains) {
            return;
        }
        for (unsigned movers = holding(movable_set); movers != 0; movers &= movers - 1) {
            neighbor_becomes(lowest(movers), MaterialID::Air);
        }
    }
};

}  // namespace step
