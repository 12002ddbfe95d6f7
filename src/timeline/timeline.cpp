/*
 * Keeps a world's past as packed keyframes and a list of changes sorted by step, and makes past
 * steps again by stepping a simulation of its own on from a keyframe. step() lets observe() record
 * what differs from the expected world, then updates the simulation and either replays recorded
 * changes or extends the past. Going back takes prepare() or prepare_until() to fill one of two
 * stretches, then show() to copy a world out; seek() does both. The expected world must stay that
 * of the shown step, and settle() must collect a keyframe packed on another thread before its
 * bytes are read or its entry is removed.
 */
#include "timeline/timeline.hpp"

#include "persistence/cell_planes.hpp"
#include "tunables/tunables.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace {

// A changed cell as a change records it: its index, then material, state, temperature bits,
// colour and velocity across and down.
constexpr std::size_t changed_cell_bytes = 16;

std::size_t cell_count(sf::Vector2i size) {
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
}

std::size_t air_bytes(const AirField& air) {
    return (air.pressure.capacity() + air.flow_x.capacity() + air.flow_y.capacity()) *
           sizeof(float);
}

std::uint32_t colour_bits(sf::Color colour) {
    // Red ends up in the lowest byte: r 1, g 2, b 3, a 4 gives 0x04030201. Alpha is widened to
    // unsigned first because an alpha of 128 or more shifted by 24 does not fit a signed int.
    return colour.r | colour.g << 8 | colour.b << 16 | static_cast<std::uint32_t>(colour.a) << 24;
}

// Compares by content, leaving out the moved flag and padding. Temperatures are compared as bits,
// so a NaN equals itself and does not count as a change each time, while 0.0 and -0.0 differ.
bool same_cell(const Particle& a, const Particle& b) {
    return a.material == b.material && a.state == b.state &&
           float_bits(a.temp) == float_bits(b.temp) &&
           colour_bits(a.color) == colour_bits(b.color) && a.velocity_x == b.velocity_x &&
           a.velocity_y == b.velocity_y;
}

std::vector<std::uint8_t> pack_bytes(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> packed = compress_planes(bytes, Z_BEST_SPEED);
    // The records are counted by capacity, so spare room would use up the memory limit.
    packed.shrink_to_fit();
    return packed;
}

// How far an engine at `from` has to draw to stand at `to`, if that is within a painting's worth of
// draws.
std::optional<std::uint32_t> draws_between(const Mt19937::State& from, const Mt19937::State& to) {
    // 262144 draws. An engine that was set from elsewhere costs the whole search before the answer
    // is nothing, and the caller then keeps the full state.
    constexpr std::uint32_t most = 1u << 18;
    Mt19937 engine;
    engine.set_state(from);
    for (std::uint32_t draws = 0; draws <= most; ++draws) {
        const Mt19937::State& state = engine.get_state();
        // The single number is compared first, so that most mismatches skip the comparison of
        // whole states.
        if (state.used == to.used && state == to) {
            return draws;
        }
        engine();
    }
    return std::nullopt;
}

}  // namespace

Timeline::Timeline(std::size_t memory_limit) : fixed_limit(memory_limit) {}

std::size_t Timeline::memory_limit_for(sf::Vector2i size) {
    // The worlds at hand take what the world's size asks; the records get the largest world's
    // room for them in a share that falls slower than the cells (their count to the power 3/4),
    // so that a smaller world, whose steps each take less to record, reaches further back.
    const sf::Vector2i largest(tunables.world_area_width, tunables.world_area_height);
    const std::size_t largest_records = default_memory_limit - worlds_at_hand_bytes(largest);
    // A world with 1/16 of the largest one's cells gets 1/8 of its room for records, since
    // (1/16)^0.75 = 1/8: twice as much per cell.
    const double share =
        static_cast<double>(cell_count(size)) / static_cast<double>(cell_count(largest));
    const std::size_t records =
        static_cast<std::size_t>(static_cast<double>(largest_records) * std::pow(share, 0.75));
    return std::clamp(worlds_at_hand_bytes(size) + records, memory_floor, default_memory_limit);
}

void Timeline::restart(const ParticleSimulation& sim, const Mt19937::State& engine) {
    start_from(capture_world(sim, engine));
}

// Takes the world by value, so that begin_again() and keep_within_limit() can pass the expected
// world itself, which is assigned to here.
void Timeline::start_from(World world) {
    // A keyframe still being packed is collected before the deque is cleared; a later settle()
    // would otherwise write the old world over the new keyframe.
    settle();
    started = true;
    size = world.size;
    memory_limit = fixed_limit != 0 ? fixed_limit : memory_limit_for(size);
    origin = first = last = shown = world.step_count;
    expected = std::move(world);
    keyframes.clear();
    changes.clear();
    records = 0;
    forget_stretches();
    keyframes.push_back(pack(expected));
    add_record_bytes(keyframe_bytes(keyframes.back()));
}

// Compares the simulation with the expected world, from the widest difference to the narrowest:
// another size or step, another seed or air, then cells, engine and rules. Each branch that
// records a change drops the later steps before adding it, which keeps the changes sorted by step
// as the binary searches need. The stretches are forgotten because their worlds may have been made
// without the change.
void Timeline::observe(const ParticleSimulation& sim, const Mt19937::State& engine) {
    if (!started || sim.get_size() != size) {
        restart(sim, engine);
        return;
    }
    const std::uint64_t step = sim.get_step_count();
    if (step != shown) {
        // Steps outside the kept span have no keyframe to be remade from.
        if (step < first || step > last) {
            restart(sim, engine);
            return;
        }
        // A whole world put in from elsewhere at a kept step: an undo or a redo.
        drop_after(step);
        shown = step;
        expected = capture_world(sim, engine);
        changes.push_back(whole_change(expected));
        add_record_bytes(change_bytes(changes.back()));
        forget_stretches();
        keep_within_limit();
        return;
    }
    const std::vector<Particle>& cells = sim.get_cells();
    if (sim.get_seed() != expected.seed || sim.get_air() != expected.air) {
        // The seed or the air set from elsewhere: the whole world is the change.
        drop_after(shown);
        expected = capture_world(sim, engine);
        changes.push_back(whole_change(expected));
        add_record_bytes(change_bytes(changes.back()));
        forget_stretches();
        keep_within_limit();
        return;
    }
    // Bytes first, which is quick; the padding and the moved flags may differ where nothing did.
    if (engine == expected.random_state && sim.get_rules() == expected.rules &&
        std::memcmp(cells.data(), expected.cells.data(), cells.size() * sizeof(Particle)) == 0) {
        return;
    }
    // Must come before the expected world is updated, as the change is the difference from it.
    Change change = cell_change(expected, sim, engine);
    // Taken over even when no cell differs in content, so that differing padding or moved flags do
    // not fail the quick comparison again next time.
    expected.cells = cells;
    // An engine that has moved on, or switched rules, is a change even with no cell changed: the
    // steps after it depend on both.
    if (change.count == 0 && engine == expected.random_state && sim.get_rules() == expected.rules) {
        return;
    }
    drop_after(shown);
    expected.random_state = engine;
    expected.rules = sim.get_rules();
    add_record_bytes(change_bytes(change));
    changes.push_back(std::move(change));
    forget_stretches();
    keep_within_limit();
}

// Observing first puts anything painted since the last step on record at the shown step, before
// the update overwrites it. After that the update has three outcomes: a replayed step with
// changes, a replayed step without, or a new newest step.
void Timeline::step(ParticleSimulation& sim, Mt19937& engine) {
    observe(sim, engine.get_state());
    sim.update(engine);
    if (sim.get_step_count() != shown + 1) {
        // The count stays at its end: no step the timeline can tell from the one before.
        restart(sim, engine.get_state());
        return;
    }
    if (shown + 1 <= last && has_changes(shown + 1)) {
        // Replaying: what was changed at this step the first time is changed again.
        World world = capture_world(sim, engine);
        if (const std::optional<std::string> error = apply_changes(shown + 1, world)) {
            // The step is taken back: the world stays as shown, `expected`.
            restore_world(expected, sim, engine);
            begin_again(*error);
            return;
        }
        shown = sim.get_step_count();
        // Copied before the world is moved into the simulation: the expected world has to include
        // the replayed changes, or the next observe() would record them a second time.
        expected = world;
        restore_world(std::move(world), sim, engine);
        return;
    }
    shown = sim.get_step_count();
    expected.cells = sim.get_cells();
    expected.step_count = shown;
    expected.random_state = engine.get_state();
    expected.rules = sim.get_rules();
    expected.seed = sim.get_seed();
    expected.air = sim.get_air();
    // A replayed step without changes ends here; its keyframe, if it has one, is already kept.
    if (shown <= last) {
        return;
    }
    last = shown;
    // Counted from the origin, which stays put when old records go or a new future starts. With an
    // origin of 100 the keyframes fall at 100, 132 and 164, also after a change at 140 dropped
    // what followed.
    if ((shown - origin) % keyframe_interval == 0) {
        // settle() writes to the last keyframe, so the earlier packing has to be collected before
        // another entry is added behind it.
        settle();
        PackedWorld keyframe;
        keyframe.step_count = shown;
        keyframes.push_back(std::move(keyframe));
        try {
            // The thread works on its own copy of the expected world, which goes on changing here
            // meanwhile.
            packing = std::async(std::launch::async, [world = expected] { return pack(world); });
        } catch (const std::system_error&) {
            // No thread to be had: packed here.
            keyframes.back() = pack(expected);
            add_record_bytes(keyframe_bytes(keyframes.back()));
        }
        keep_within_limit();
    }
}

std::uint64_t Timeline::stretch_start(std::uint64_t t) const {
    // Finds the first keyframe after t, so the one before it is at or before t: with keyframes at
    // 100, 132 and 164, both 132 and 150 give 132.
    auto after = std::upper_bound(
        keyframes.begin(), keyframes.end(), t,
        [](std::uint64_t step, const PackedWorld& k) { return step < k.step_count; });
    return after == keyframes.begin() ? first : std::prev(after)->step_count;
}

// Finds or claims the stretch that holds t and makes its worlds in order from the keyframe, one
// per unit of budget. Worlds already made stay between calls, so a later call goes on where this
// one stopped.
bool Timeline::prepare(std::uint64_t t, int budget) {
    if (!started) {
        return true;
    }
    t = std::clamp(t, first, last);
    if (t == shown) {
        return true;
    }
    const std::uint64_t start = stretch_start(t);
    auto next = std::upper_bound(
        keyframes.begin(), keyframes.end(), start,
        [](std::uint64_t step, const PackedWorld& k) { return step < k.step_count; });
    // The newest stretch has no keyframe after it and ends with the newest step.
    const std::uint64_t end = next == keyframes.end() ? last + 1 : next->step_count;

    Stretch* stretch = nullptr;
    for (Stretch& candidate : stretches) {
        if (candidate.valid && candidate.start == start) {
            stretch = &candidate;
        }
    }
    if (stretch == nullptr) {
        // The stretch used longest ago gives way, so the one used just before stays at hand when
        // playback crosses a keyframe.
        stretch = stretches[0].used <= stretches[1].used ? &stretches[0] : &stretches[1];
        stretch->valid = true;
        stretch->start = start;
        stretch->made = 0;
    }
    stretch->used = ++uses;
    stretch->end = end;
    const std::size_t length = static_cast<std::size_t>(end - start);
    // The newest stretch may have grown since the last call; resizing keeps the worlds already
    // made.
    stretch->cells.resize(length);
    stretch->engines.resize(length);
    stretch->rules.resize(length);
    stretch->seeds.resize(length);
    stretch->airs.resize(length);

    // The worlds are indexed from the start, so t = 150 in a stretch from 132 needs index 18, that
    // is 19 worlds made.
    while (stretch->made <= t - start) {
        if (budget-- <= 0) {
            return false;
        }
        // A damaged record leaves nothing to remake `t` from: the timeline begins again at the
        // world shown, and `t` is outside the span.
        if (const std::optional<std::string> error = make_next(*stretch, *std::prev(next))) {
            begin_again(*error);
            return true;
        }
        const std::size_t at = stretch->made;
        stretch->cells[at] = stretch->working.get_cells();
        stretch->engines[at] = stretch->working_engine.get_state();
        stretch->rules[at] = stretch->working.get_rules();
        stretch->seeds[at] = stretch->working.get_seed();
        stretch->airs[at] = stretch->working.get_air();
        ++stretch->made;
    }
    return true;
}

// Takes the time of the last step as the estimate for the next: with 5 ms left and a last step of
// 6 ms, no further step is begun.
bool Timeline::prepare_until(std::uint64_t t, std::chrono::steady_clock::time_point deadline,
                             bool at_least_one) {
    using Clock = std::chrono::steady_clock;
    for (bool first_one = true;; first_one = false) {
        const Clock::time_point now = Clock::now();
        if (now + last_step_time > deadline && !(first_one && at_least_one)) {
            // A budget of 0 makes no world but still tells whether t is at hand.
            return prepare(t, 0);
        }
        const bool ready = prepare(t, 1);
        last_step_time = Clock::now() - now;
        if (ready) {
            return true;
        }
    }
}

void Timeline::show(std::uint64_t t, ParticleSimulation& sim, Mt19937& engine) {
    if (!started) {
        return;
    }
    t = std::clamp(t, first, last);
    if (t == shown) {
        return;
    }
    const Stretch* stretch = stretch_holding(t);
    // Not prepared yet: the simulation and the shown step stay as they are.
    if (stretch == nullptr) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(t - stretch->start);
    World world;
    world.size = size;
    world.cells = stretch->cells[at];
    world.step_count = t;
    world.random_state = stretch->engines[at];
    world.rules = stretch->rules[at];
    world.seed = stretch->seeds[at];
    world.air = stretch->airs[at];
    // Set along with the shown step, so that the next observe() does not take the move back for a
    // change.
    expected = world;
    restore_world(std::move(world), sim, engine);
    shown = t;
}

void Timeline::seek(std::uint64_t t, ParticleSimulation& sim, Mt19937& engine) {
    // A stretch has at most 32 worlds, so this budget does not run out. If a damaged record makes
    // the timeline begin again on the way, show() clamps t to the one step left and does nothing.
    prepare(t, static_cast<int>(keyframe_interval) + 1);
    show(t, sim, engine);
}

std::size_t Timeline::memory_bytes() const {
    std::size_t bytes = records + expected.cells.capacity() * sizeof(Particle);
    // A keyframe being packed is not in the records until settle() adds it, so its share is
    // estimated here.
    if (packing.valid()) {
        // The cells being packed, and their planes.
        bytes += cell_count(size) * sizeof(Particle) + 2 * planes_bytes(size);
    }
    for (const Stretch& stretch : stretches) {
        for (const std::vector<Particle>& cells : stretch.cells) {
            bytes += cells.capacity() * sizeof(Particle);
        }
        for (const AirField& air : stretch.airs) {
            bytes += air_bytes(air);
        }
        bytes += stretch.engines.capacity() * sizeof(Mt19937::State) +
                 stretch.working.get_cells().capacity() * sizeof(Particle);
    }
    return bytes;
}

Timeline::Change Timeline::cell_change(const World& before, const ParticleSimulation& sim,
                                       const Mt19937::State& engine) const {
    Change change;
    change.step = shown;
    // The draws are counted from the engine before the change, so replaying them needs that same
    // engine state to start from.
    if (const std::optional<std::uint32_t> draws = draws_between(before.random_state, engine)) {
        change.draws = *draws;
    } else {
        change.engine = std::make_unique<Mt19937::State>(engine);
    }
    change.rules = sim.get_rules();
    const std::vector<Particle>& cells = sim.get_cells();
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Particle& cell = cells[k];
        if (same_cell(cell, before.cells[k])) {
            continue;
        }
        const std::uint32_t index = static_cast<std::uint32_t>(k);
        const std::uint32_t temp = float_bits(cell.temp);
        // Lowest byte first: index 70000 is stored as 112, 17, 1, 0. apply_changes() reads the
        // same layout back, so the two must change together.
        const std::uint8_t record[changed_cell_bytes] = {
            static_cast<std::uint8_t>(index),
            static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 24),
            static_cast<std::uint8_t>(cell.material),
            cell.state,
            static_cast<std::uint8_t>(temp),
            static_cast<std::uint8_t>(temp >> 8),
            static_cast<std::uint8_t>(temp >> 16),
            static_cast<std::uint8_t>(temp >> 24),
            cell.color.r,
            cell.color.g,
            cell.color.b,
            cell.color.a,
            static_cast<std::uint8_t>(cell.velocity_x),
            static_cast<std::uint8_t>(cell.velocity_y)};
        bytes.insert(bytes.end(), record, record + changed_cell_bytes);
        ++change.count;
    }
    if (change.count > 0) {
        change.packed = pack_bytes(bytes);
    }
    return change;
}

// Packs the engine, rules, seed and air with the cells, for differences that a list of cells
// cannot express.
Timeline::Change Timeline::whole_change(const World& world) const {
    Change change;
    change.step = world.step_count;
    change.whole = std::make_unique<PackedWorld>(pack(world));
    change.rules = world.rules;
    return change;
}

// Applies the changes of one step in the order they were made. The order matters: a later change
// may overwrite the same cells, and its draws count from the engine the earlier one left. Two
// changes of 40 and 25 draws move the engine on by 65.
std::optional<std::string> Timeline::apply_changes(std::uint64_t step, World& world) const {
    const auto damaged = [step](const std::string& why) {
        return "the change kept at step " + std::to_string(step) + " is damaged (" + why + ")";
    };
    auto at = std::lower_bound(changes.begin(), changes.end(), step,
                               [](const Change& c, std::uint64_t s) { return c.step < s; });
    for (; at != changes.end() && at->step == step; ++at) {
        const Change& change = *at;
        if (change.whole) {
            UnpackedWorld unpacked = unpack(*change.whole);
            if (!unpacked.world) {
                return damaged(unpacked.error);
            }
            world = std::move(*unpacked.world);
            // The unpacked world brings its own engine and rules.
            continue;
        }
        if (change.count > 0) {
            // The unpacked size follows from the count: 3 changed cells take 48 bytes.
            std::vector<std::uint8_t> bytes(std::size_t{change.count} * changed_cell_bytes);
            if (const std::optional<std::string> error = uncompress_planes(change.packed, bytes)) {
                return damaged(*error);
            }
            for (std::size_t r = 0; r < change.count; ++r) {
                const std::uint8_t* record = bytes.data() + r * changed_cell_bytes;
                const std::uint32_t index = record[0] | record[1] << 8 | record[2] << 16 |
                                            static_cast<std::uint32_t>(record[3]) << 24;
                // Checked before the write, since a damaged index could point past the cells.
                if (index >= world.cells.size()) {
                    return damaged("a cell beyond the world");
                }
                const std::uint32_t temp = record[6] | record[7] << 8 | record[8] << 16 |
                                           static_cast<std::uint32_t>(record[9]) << 24;
                Particle& cell = world.cells[index];
                cell.material = static_cast<MaterialID>(record[4]);
                cell.state = record[5];
                std::memcpy(&cell.temp, &temp, sizeof cell.temp);
                cell.color = sf::Color(record[10], record[11], record[12], record[13]);
                cell.velocity_x = static_cast<std::int8_t>(record[14]);
                cell.velocity_y = static_cast<std::int8_t>(record[15]);
                // The flag is not recorded, so a replayed cell starts with it cleared.
                cell.moved = false;
            }
        }
        if (change.engine) {
            world.random_state = *change.engine;
        } else if (change.draws > 0) {
            Mt19937 engine;
            engine.set_state(world.random_state);
            engine.discard(change.draws);
            world.random_state = engine.get_state();
        }
        world.rules = change.rules;
    }
    return std::nullopt;
}

bool Timeline::has_changes(std::uint64_t step) const {
    auto at = std::lower_bound(changes.begin(), changes.end(), step,
                               [](const Change& c, std::uint64_t s) { return c.step < s; });
    return at != changes.end() && at->step == step;
}

// Waits for the thread if it is not done. Getting the result also empties the future, so a second
// call does nothing and the bytes are counted once.
void Timeline::settle() {
    if (packing.valid()) {
        keyframes.back() = packing.get();
        add_record_bytes(keyframe_bytes(keyframes.back()));
    }
}

std::optional<std::string> Timeline::make_next(Stretch& stretch, const PackedWorld& keyframe) {
    if (stretch.made == 0) {
        // The keyframe passed in may be the very one still being packed; settle() fills that entry
        // in place, so the reference then sees its bytes.
        settle();
        UnpackedWorld unpacked = unpack(keyframe);
        if (!unpacked.world) {
            return "the world kept at step " + std::to_string(keyframe.step_count) +
                   " is damaged (" + unpacked.error + ")";
        }
        World world = std::move(*unpacked.world);
        // A keyframe is packed before anything is changed at its step, so the changes made there
        // have to be added for the first world too.
        if (std::optional<std::string> error = apply_changes(stretch.start, world)) {
            return error;
        }
        restore_world(std::move(world), stretch.working, stretch.working_engine);
        return std::nullopt;
    }
    // Later worlds follow the same order as the live run: the update first, then the changes
    // recorded at the step it reached.
    stretch.working.update(stretch.working_engine);
    const std::uint64_t step = stretch.working.get_step_count();
    if (has_changes(step)) {
        World world = capture_world(stretch.working, stretch.working_engine);
        if (std::optional<std::string> error = apply_changes(step, world)) {
            return error;
        }
        restore_world(std::move(world), stretch.working, stretch.working_engine);
    }
    return std::nullopt;
}

void Timeline::begin_again(const std::string& damage_found) {
    damage = damage_found + ": the timeline begins again at step " + std::to_string(shown);
    // The expected world is in memory and does not depend on the damaged record, so it can serve
    // as the new first keyframe.
    start_from(expected);
}

std::optional<std::string> Timeline::take_damage() {
    std::optional<std::string> taken = std::move(damage);
    // A moved-from optional still holds a value, so without the reset the same damage would be
    // reported again.
    damage.reset();
    return taken;
}

// Keeps the keyframe and the changes of the given step itself and removes only later ones.
void Timeline::drop_after(std::uint64_t step) {
    if (step >= last) {
        return;
    }
    // Collected first so that a keyframe removed below has had its bytes added to the records
    // before they are subtracted.
    settle();
    while (!keyframes.empty() && keyframes.back().step_count > step) {
        records -= keyframe_bytes(keyframes.back());
        keyframes.pop_back();
    }
    while (!changes.empty() && changes.back().step > step) {
        records -= change_bytes(changes.back());
        changes.pop_back();
    }
    last = step;
    forget_stretches();
}

// Removes the oldest stretch as a whole, keyframe and changes, since changes cannot be replayed
// without the keyframe before them. The last keyframe is never removed by the loop, so one still
// being packed keeps its place.
void Timeline::keep_within_limit() {
    const std::size_t at_hand = worlds_at_hand_bytes(size);
    // With a limit below what the worlds at hand take, the records get no room instead of the
    // subtraction wrapping around.
    const std::size_t limit = memory_limit > at_hand ? memory_limit - at_hand : 0;
    // The stretch of the shown step stays, whatever it takes.
    while (records > limit && keyframes.size() > 1 && keyframes[1].step_count <= shown) {
        records -= keyframe_bytes(keyframes.front());
        keyframes.pop_front();
        // The oldest step that can be remade is now that of the next keyframe.
        first = keyframes.front().step_count;
        while (!changes.empty() && changes.front().step < first) {
            records -= change_bytes(changes.front());
            changes.pop_front();
        }
        forget_stretches();
    }
    // Only the changes of the newest stretch are left to hold too much (a world painted on for
    // an hour without a step): the past begins again at the world as it is.
    if (records > limit && shown == last) {
        start_from(expected);
    }
}

std::size_t Timeline::worlds_at_hand_bytes(sf::Vector2i size) {
    // Two stretches with their air, four whole worlds (the expected one, the two stretches'
    // working ones and one being packed) and the packed one's planes.
    const std::size_t count = cell_count(size);
    // Three floats for each air cell: pressure and the flow in two directions.
    const std::size_t air = AirField(size).cells() * 3 * sizeof(float);
    // With 32 steps to a stretch this comes to 64 worlds with air and 4 more of cells alone.
    return 2 * keyframe_interval * (count * sizeof(Particle) + air) + 4 * count * sizeof(Particle) +
           2 * planes_bytes(size);
}

// Only marks the worlds as gone: the vectors keep their memory for the next stretch, and the count
// of 0 makes it start from its keyframe.
void Timeline::forget_stretches() {
    for (Stretch& stretch : stretches) {
        stretch.valid = false;
        stretch.made = 0;
    }
}

Timeline::Stretch* Timeline::stretch_holding(std::uint64_t t) {
    for (Stretch& stretch : stretches) {
        // Only worlds already made count: a stretch from 132 with 5 made holds 132 to 136.
        if (stretch.valid && stretch.start <= t && t < stretch.start + stretch.made) {
            return &stretch;
        }
    }
    return nullptr;
}
