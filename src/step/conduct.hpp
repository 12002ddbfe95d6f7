#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// Electricity (see MaterialConduct). A conductor's state stamps the step it was sparked at; the
// conductors that share a side with it take the spark up on the step after, whatever order the pass
// visits them in, so a spark runs a cell a step. It rests until spark_steps + rest_steps steps have
// passed, which is longer than its neighbours take to spark and go quiet: a spark never runs back.
// A battery stamps itself on its beat. It takes no draw: where there is no spark, nothing changes.
struct Conducting {
    bool conductor = false;
    bool switches = false;
    std::uint8_t spark_steps = 1;
    std::uint8_t rest_steps = 2;
    std::uint8_t sparks_every = 0;
    float spark_heats = 0.0f;
    float spark_temp = 0.0f;
    // What carries a spark (batteries too), what conducts only sideways, and what burns.
    MaterialSet conductors;
    MaterialSet switches_set;
    MaterialSet burners;
};

inline Conducting conducting_of(const Catalogue& catalogue, MaterialID material) {
    const MaterialTraits& traits = catalogue.traits_of(material);
    Conducting rule{traits.conductor || traits.sparks_every != 0,
                    traits.switches,
                    traits.spark_steps,
                    traits.rest_steps,
                    traits.sparks_every,
                    traits.spark_heats,
                    traits.spark_temp,
                    {},
                    {},
                    {}};
    if (!rule.conductor) {
        return rule;
    }
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        const MaterialTraits& other = catalogue.traits.data[m];
        const MaterialSet bit = material_bit(static_cast<MaterialID>(m));
        rule.conductors |= other.conductor || other.sparks_every != 0 ? bit : MaterialSet{};
        rule.switches_set |= other.switches ? bit : MaterialSet{};
        rule.burners |= other.burns ? bit : MaterialSet{};
    }
    return rule;
}

// The stamp of step `step`, never 0, and how many steps ago a stamp was made.
inline std::uint8_t spark_stamp(std::uint64_t step) {
    return static_cast<std::uint8_t>(step % spark_stamp_period + 1);
}
inline unsigned spark_age(std::uint8_t stamp, std::uint64_t step) {
    const unsigned now = static_cast<unsigned>(step % spark_stamp_period);
    return (now + spark_stamp_period - (stamp - 1u)) % spark_stamp_period;
}
// Whether a particle's state holds a spark made on the step before `step`: what its neighbours
// take up.
inline bool fresh_spark(std::uint8_t state, std::uint64_t step) {
    const std::uint8_t stamp = state & spark_stamp_mask;
    return stamp != 0 && spark_age(stamp, step) == 1;
}

// Of `neighbors`, those beside the particle in its row and those straight above and below it,
// bit k for neighbour k: a spark passes only between conductors that share a side.
struct SideNeighbors {
    unsigned beside = 0;
    unsigned across = 0;
};
template <class Turn>
SideNeighbors sharing_a_side(Turn& turn, unsigned neighbors) {
    const int here = static_cast<int>(&turn.cell - turn.world.cells);
    const int width = turn.world.width;
    SideNeighbors sides;
    for (unsigned rest = neighbors; rest != 0; rest &= rest - 1) {
        const std::size_t k = Turn::lowest(rest);
        const int there = turn.ring.index_of(k);
        sides.beside |= unsigned{there == here - 1 || there == here + 1} << k;
        sides.across |= unsigned{there == here - width || there == here + width} << k;
    }
    return sides;
}

// Whether a conductor that shares a side with it sparked on the step before; a switch takes a
// spark only from beside it, and gives one only to what is beside it.
template <class Turn>
bool spark_reaches(Turn& turn, const Conducting& rule, unsigned conductors,
                   const SideNeighbors& sides) {
    const std::uint64_t now = turn.world.step_count;
    const unsigned switches = turn.holding_any(rule.switches_set);
    const unsigned from = rule.switches ? sides.beside : sides.beside | (sides.across & ~switches);
    for (unsigned rest = conductors & from; rest != 0; rest &= rest - 1) {
        if (fresh_spark(turn.neighbor_view(Turn::lowest(rest)).state, now)) {
            return true;
        }
    }
    return false;
}

// A switch turns on or off at a fresh spark from straight above or below it.
template <class Turn>
bool switch_flipped(Turn& turn, unsigned conductors, const SideNeighbors& sides) {
    for (unsigned rest = conductors & sides.across; rest != 0; rest &= rest - 1) {
        if (fresh_spark(turn.neighbor_view(Turn::lowest(rest)).state, turn.world.step_count)) {
            return true;
        }
    }
    return false;
}

// Whether any neighbour that shares a side holds what could be a fresh spark, read from the
// states alone: what the step looks at before it reads what the neighbours are.
template <class Turn>
bool fresh_beside(Turn& turn) {
    const int here = static_cast<int>(&turn.cell - turn.world.cells);
    const int width = turn.world.width;
    // Unrolled, each neighbour's place a constant.
#pragma GCC unroll 8
    for (std::size_t k = 0; k < 8; ++k) {
        if (k >= turn.ring.size()) {
            break;
        }
        const int there = turn.ring.index_of(k);
        const int apart = there > here ? there - here : here - there;
        if ((apart == 1 || apart == width) &&
            fresh_spark(turn.world.cells[there].state, turn.world.step_count)) {
            return true;
        }
    }
    return false;
}

template <class Turn>
void conduct(Turn& turn, const Conducting& rule) {
    if (!rule.conductor) {
        return;
    }
    Particle& cell = turn.cell;
    const std::uint64_t now = turn.world.step_count;
    std::uint8_t stamp = cell.state & spark_stamp_mask;
    std::uint8_t top = cell.state & spark_top_bit;
    if (stamp != 0 && spark_age(stamp, now) >= unsigned{rule.spark_steps} + rule.rest_steps) {
        stamp = 0;
    }
    if (rule.sparks_every != 0) {
        // A battery keeps its own beat.
        if (now % rule.sparks_every == 0) {
            stamp = spark_stamp(now);
        }
    } else if (fresh_beside(turn)) {
        const unsigned conductors = turn.holding_any(rule.conductors);
        if (conductors != 0) {
            const SideNeighbors sides = sharing_a_side(turn, conductors);
            if (rule.switches && switch_flipped(turn, conductors, sides)) {
                top ^= spark_top_bit;
            }
            if (stamp == 0 && (!rule.switches || top != 0) &&
                spark_reaches(turn, rule, conductors, sides)) {
                stamp = spark_stamp(now);
            }
        }
    }
    const bool sparked = stamp != 0 && spark_age(stamp, now) < rule.spark_steps;
    if (!rule.switches) {
        top = sparked ? spark_top_bit : 0;
    }
    cell.state = static_cast<std::uint8_t>(stamp | top);
    if (!sparked) {
        return;
    }
    cell.temp = std::min(cell.temp + rule.spark_heats, tunables.hottest);
    if (rule.spark_temp > 0.0f) {
        for (unsigned lit = turn.holding_any(rule.burners); lit != 0; lit &= lit - 1) {
            Particle& other = turn.neighbor(Turn::lowest(lit));
            other.temp = std::max(other.temp, rule.spark_temp);
        }
    }
}

}  // namespace step
