#pragma once

#include "sand/particles.hpp"
#include "step/changes.hpp"
#include "step/rings.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// What one particle of a newer material does in its row's pass before the visits, as its traits
// and the reaction table say: each mechanism a function of its own, run in the order of run().
// A mechanism that turns the particle into something else ends its part for this step: what the
// new material does starts at the next step.
//
// Under the natural rules (`Natural`) the pass also defers what it does to the particles around:
// every particle it changes is marked fresh (see PassMark), acts as what it has become only from
// the next step, and until then is taken by its neighbours for what it was, so that a chain
// spreads as fast leftward as rightward, upward as downward, whichever order the pass visits in.
// The natural rules also have reactions of their own and plants that grow upward.
//
// `Ring` gives the neighbours' places in storage (see InsideRing and ListedRing).
template <class Ring, bool Natural = false>
class Mechanisms {
public:
    Mechanisms(StepWorld& world, int index, const Ring& ring)
        : world(world),
          tables(world.tables),
          cells(world.cells),
          cell(cells[index]),
          index(index),
          material(cell.material),
          traits(world.catalogue.traits.data[static_cast<std::size_t>(material)]),
          ring(ring) {}

    void run() {
        if (react() || age() || burn() || sprout()) {
            return;
        }
        if constexpr (Natural) {
            grow();
        }
        clone();
        drain();
    }

private:
    StepWorld& world;
    const StepTables& tables;
    Particle* cells;
    Particle& cell;
    int index;
    MaterialID material;
    const MaterialTraits& traits;
    const Ring& ring;
    // What the neighbours hold, read once and again only after a mechanism has changed one.
    RingMaterials around;
    bool around_known = false;
    // Under the natural rules, the neighbours the pass has not changed in this step, and those it
    // has changed that had been aflame: bit k for neighbour k.
    unsigned settled = 0xffu;
    unsigned was_aflame = 0;

    Particle& neighbor(std::size_t k) { return cells[ring.index_of(k)]; }
    static std::size_t lowest(unsigned bits) {
        return static_cast<std::size_t>(__builtin_ctz(bits));
    }

    // Air has one colour; a particle made here takes it without a draw from the engine (which the
    // brush, erasing, makes as it always has).
    sf::Color new_color(MaterialID into) {
        return into == MaterialID::Air ? world.catalogue.materials[MaterialID::Air].base_color
                                       : fresh_color(world, into);
    }
    bool chance(float p) { return comes_up(p, world.engine); }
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

    // The particle itself becomes something else.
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
    // what is really there.
    // Under the natural rules only neighbours the pass has not changed count (see settled).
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
            around.read(cells, ring, tables.count);
            if constexpr (Natural) {
                settled = 0;
                was_aflame = 0;
                constexpr unsigned fresh_aflame = pass_fresh | pass_was_aflame;
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    const unsigned marks = neighbor(k).pass_marks;
                    settled |= unsigned{(marks & pass_fresh) == 0} << k;
                    was_aflame |= unsigned{(marks & fresh_aflame) == fresh_aflame} << k;
                }
            }
            around_known = true;
        }
        return around.holding(set);
    }
    const ReactionIndex& reaction_index() const {
        return Natural ? tables.natural_reactions : tables.classic_reactions;
    }
    const std::vector<std::uint8_t>& rows() const { return reaction_index().rows[material]; }
    const MaterialSet& reactive() const { return reaction_index().reactive[material]; }

    // The first reaction row and neighbour that come up, neighbours in list order, rows in the
    // table's order; one reaction a step.
    bool react() {
        for (unsigned candidates = holding(reactive()); candidates != 0;
             candidates &= candidates - 1) {
            const std::size_t k = lowest(candidates);
            Particle& other = neighbor(k);
            for (const std::uint8_t row : rows()) {
                const Reaction& reaction = world.catalogue.reactions[row];
                if (!contains(reaction.b, other.material) || !(cell.temp >= reaction.min_temp) ||
                    !(cell.temp <= reaction.max_temp) || !chance(reaction.chance)) {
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
        // The classic rules never give sap: the whole state counts the steps.
        if ((Natural ? burn_steps_left(traits, cell.state) : cell.state) > 0) {
            cell.temp = std::max(cell.temp, traits.flame_temp);
            if (traits.gives_off != MaterialID::Air && chance(traits.give_off_chance)) {
                // Into the first air above it.
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    if (ring.above(k) && neighbor(k).material == MaterialID::Air &&
                        (!Natural || (neighbor(k).pass_marks & pass_fresh) == 0)) {
                        neighbor_becomes(k, traits.gives_off);
                        neighbor(k).temp = traits.flame_temp;
                        break;
                    }
                }
            }
            if (Natural && burn_steps_left(traits, cell.state) == 1) {
                // Burnt out: aflame to the end of this step.
                mark_changing(cell);
            }
            if (--cell.state == 0) {
                return turn_into(traits.burns_into);
            }
        } else if (cell.temp > traits.ignition_temp) {
            catch_fire();
        } else {
            unsigned lit = 0;
            if constexpr (Natural) {
                // As the step began: what the pass has changed counts as what it was.
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    const Particle& p = neighbor(k);
                    lit |= unsigned{(p.state & tables.burn_state_masks[p.material]) != 0} << k;
                }
                const unsigned now =
                    holding_any(tables.flame) | (holding_any(tables.burning) & lit);
                lit = (now & settled) | was_aflame;
            } else {
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    lit |= unsigned{neighbor(k).state != 0} << k;
                }
                lit = holding(tables.flame) | (holding(tables.burning) & lit);
            }
            if (lit != 0 && chance(traits.catch_chance)) {
                catch_fire();
            }
        }
        return false;
    }
    // It starts to burn (losing any sap it held), as from the next step.
    void catch_fire() {
        mark_changing(cell);
        cell.state = traits.burn_steps;
    }

    // Growth: touching its soil and water, it sprouts.
    bool sprout() {
        if (traits.sprout_chance > 0.0f && holding(traits.soil) != 0 &&
            holding(traits.water) != 0 && chance(traits.sprout_chance)) {
            return turn_into(traits.sprouts_into);
        }
        return false;
    }

    // Growth upward, under the natural rules: drinking, the sap climbing a unit a step, and a new
    // particle in the air above the top (see MaterialConduct::drinks).
    void grow() {
        if (!keeps_sap(traits) || burn_steps_left(traits, cell.state) != 0) {
            return;
        }
        const unsigned sap = sap_of(traits, cell.state);
        if (sap == 0) {
            const unsigned water = holding(traits.drinks);
            if (water != 0 && chance(traits.drink_chance)) {
                const std::size_t k = lowest(water);
                neighbor_becomes(k, world.catalogue.traits[neighbor(k).material].drunk_into);
                cell.state = static_cast<std::uint8_t>(traits.sap_per_drink << sap_shift);
            }
            return;
        }
        unsigned above = 0;
        unsigned straight = 0;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            above |= unsigned{ring.above(k)} << k;
            straight |= unsigned{ring.straight_above(k)} << k;
        }
        const MaterialSet own = material_bit(material);
        const unsigned stem = holding_any(own) & above;
        if (stem != 0) {
            // Up a unit, to the particle straight above first.
            const unsigned open = holding(own) & above;
            for (unsigned order : {open & straight, open & ~straight}) {
                for (; order != 0; order &= order - 1) {
                    Particle& up = neighbor(lowest(order));
                    if (burn_steps_left(traits, up.state) == 0 &&
                        sap_of(traits, up.state) < traits.sap_per_drink) {
                        mark_changing(up);
                        up.state = static_cast<std::uint8_t>(up.state + (1u << sap_shift));
                        cell.state = static_cast<std::uint8_t>(cell.state - (1u << sap_shift));
                        return;
                    }
                }
            }
            return;
        }
        // The top: into the air straight above, or past what stands there, into the air beside
        // it, either side alike; not under water.
        const unsigned air = holding(material_bit(MaterialID::Air)) & above;
        if (air == 0 || (holding_any(traits.drowned_by) & above) != 0 ||
            !chance(traits.grow_chance)) {
            return;
        }
        unsigned into = air & straight;
        if (into == 0) {
            into = air;
            if (__builtin_popcount(into) > 1 && chance(0.5f)) {
                into &= into - 1;
            }
        }
        const std::size_t k = lowest(into);
        neighbor_becomes(k, material);
        neighbor(k).state = static_cast<std::uint8_t>((sap - 1) << sap_shift);
        cell.state = 0;
    }

    // The cloner: takes the first material that touches it, then fills the air around it with it.
    void clone() {
        if (!traits.clones) {
            return;
        }
        if (cell.state == 0) {
            const unsigned takes = holding(tables.clonable);
            if (takes != 0) {
                const MaterialID touching = neighbor(lowest(takes)).material;
                cell.state = static_cast<std::uint8_t>(static_cast<unsigned>(touching) + 1);
            }
            return;
        }
        const MaterialID cloned = static_cast<MaterialID>(cell.state - 1);
        for (unsigned air = holding(material_bit(MaterialID::Air)); air != 0; air &= air - 1) {
            const std::size_t k = lowest(air);
            if (chance(traits.clone_chance)) {
                neighbor_becomes(k, cloned);
                neighbor(k).temp = world.catalogue.materials[cloned].paint_temp;
            }
        }
    }

    // The drain: swallows every particle that can move and touches it.
    void drain() {
        if (!traits.drains) {
            return;
        }
        for (unsigned movers = holding(tables.movable); movers != 0; movers &= movers - 1) {
            neighbor_becomes(lowest(movers), MaterialID::Air);
        }
    }
};

}  // namespace step
