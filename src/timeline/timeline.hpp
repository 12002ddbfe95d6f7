#pragma once

#include "persistence/packed_world.hpp"
#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The recent past of the running world, kept so that any of its steps can be made again exactly.
// The step is deterministic, so the timeline keeps no more than a compressed world every
// `keyframe_interval` steps and what was changed between the steps (painting, a cleared world,
// switched rules, an undo: whatever made the world differ from the last step's result); a step
// is remade by stepping on from the keyframe before it and applying the changes at the steps
// where they were made.
//
// The world of step s is the world as it was last before the step from s to s + 1: the step's
// result with every change made at s. Moving back to step s shows that world; stepping on from
// it replays the recorded steps, changes included, up to the newest one, and then goes on live.
// A change made at a past step drops every step after it: a new future starts.
//
// Each step draws from the engine it is handed, the program's `gen` for the running world; the
// worlds remade for playing backwards step with engines of their own.
//
// A kept record whose bytes turn out damaged is never read as a world: the timeline begins again
// at the world shown, which stays as it is, and take_damage() says what was lost.
class Timeline {
public:
    // The most the timeline holds, records and the worlds it keeps at hand together.
    static constexpr std::size_t default_memory_limit = std::size_t{256} << 20;
    static constexpr std::uint64_t keyframe_interval = 32;
    // The memory limit of the largest world; a smaller one keeps the worlds at hand its size asks
    // for and a share of the largest world's room for records that falls slower than its cells,
    // but never less than the floor.
    static std::size_t memory_limit_for(sf::Vector2i size);
    static constexpr std::size_t memory_floor = std::size_t{4} << 20;
    // The most the worlds kept at hand for playing backwards take, for a world of `size`; the
    // records get what the limit leaves.
    static std::size_t worlds_at_hand_bytes(sf::Vector2i size);

    // `memory_limit` 0: as memory_limit_for the world's size.
    explicit Timeline(std::size_t memory_limit = 0);

    // Forgets the past: the world `sim` and `engine` hold now is the first and newest step.
    void restart(const ParticleSimulation& sim, const Mt19937::State& engine);

    // Takes in whatever changed the world since the timeline last saw it, as a change at the
    // shown step (dropping the steps after it). A world of another size, or of a step outside the
    // kept span, starts a new timeline; one of a kept step (an undo's) is a change at that step.
    void observe(const ParticleSimulation& sim, const Mt19937::State& engine);

    // One step of `sim`, drawing from `engine`, recorded: live at the newest step, else replaying
    // the next recorded step with the changes made there.
    void step(ParticleSimulation& sim, Mt19937& engine);
    void step(ParticleSimulation& sim) { step(sim, gen); }

    // The kept span, from the oldest step that can be remade to the newest, and the step shown.
    std::uint64_t first_step() const { return first; }
    std::uint64_t last_step() const { return last; }
    std::uint64_t position() const { return shown; }
    bool in_past() const { return started && shown < last; }
    bool started_yet() const { return started; }

    // Works toward having step `t` (clamped to the span) at hand, with at most `budget` steps
    // taken again; true once it is. Spread over frames, this keeps each frame short.
    bool prepare(std::uint64_t t, int budget);
    // prepare() one step at a time for as long as the next step is likely to end before
    // `deadline`: a frame's share of the work. With `at_least_one`, one step even when none is
    // likely to fit, so that a slow world still gets on.
    bool prepare_until(std::uint64_t t, std::chrono::steady_clock::time_point deadline,
                       bool at_least_one);
    // Puts step `t` (prepared, clamped to the span) into `sim` and `engine` and shows it.
    void show(std::uint64_t t, ParticleSimulation& sim, Mt19937& engine);
    // Both at once, however many steps it takes.
    void seek(std::uint64_t t, ParticleSimulation& sim, Mt19937& engine);
    // The first step of the stretch that `t` lies in: the keyframe's step it is remade from.
    std::uint64_t stretch_start(std::uint64_t t) const;

    // The damaged record found since the last call, and the step the timeline began again at for
    // it, for the caller to report; nothing when none was found.
    std::optional<std::string> take_damage();

    // Bytes on the heap: the records, and the worlds kept at hand.
    std::size_t memory_bytes() const;
    std::size_t record_bytes() const { return records; }

private:
    // A change made at `step`: the cells that changed (index and new value), or the whole world
    // when it came from elsewhere; and the engine and rules after it. Painting draws its shades
    // from the engine, so the engine after it is mostly the one before moved on by a number of
    // draws: that number is kept, and the whole state only when it is not so.
    struct Change {
        std::uint64_t step = 0;
        std::unique_ptr<PackedWorld> whole;
        std::uint32_t count = 0;
        std::uint32_t draws = 0;
        std::unique_ptr<Mt19937::State> engine;
        Rules rules = Rules::Classic;
        std::vector<std::uint8_t> packed;
    };
    // The worlds of one stretch, from its keyframe on, made again by stepping: what playing
    // backwards reads from. Each as the cells themselves: copied in and out, with nothing to
    // convert, since making a step again already takes most of a frame's work.
    struct Stretch {
        std::uint64_t start = 0;
        std::uint64_t end = 0;  // one past its last step
        std::size_t made = 0;
        std::vector<std::vector<Particle>> cells;
        std::vector<Mt19937::State> engines;
        std::vector<Rules> rules;
        std::vector<std::uint64_t> seeds;
        std::vector<AirField> airs;
        // The world at start + made - 1 and its engine, stepped from to make the next.
        ParticleSimulation working{sf::Vector2i{1, 1}};
        Mt19937 working_engine;
        bool valid = false;
        std::uint64_t used = 0;
    };

    void start_from(World world);
    Change cell_change(const World& before, const ParticleSimulation& sim,
                       const Mt19937::State& engine) const;
    Change whole_change(const World& world) const;
    // Applies the changes recorded at `step` to `world`; or says which is damaged, when `world`
    // may be left half changed.
    std::optional<std::string> apply_changes(std::uint64_t step, World& world) const;
    // Makes the next world of `stretch`, from `keyframe` (the one it starts at) when it has none
    // yet; or says which record is damaged.
    std::optional<std::string> make_next(Stretch& stretch, const PackedWorld& keyframe);
    // A damaged record met: the timeline begins again at the shown world, `expected`.
    void begin_again(const std::string& damage);
    bool has_changes(std::uint64_t step) const;
    void drop_after(std::uint64_t step);
    void add_record_bytes(std::size_t bytes) { records += bytes; }
    void keep_within_limit();
    void forget_stretches();
    Stretch* stretch_holding(std::uint64_t t);
    void take_in(const World& world);

    static std::size_t change_bytes(const Change& change) {
        return sizeof(Change) + change.packed.capacity() +
               (change.engine ? sizeof(Mt19937::State) : 0) +
               (change.whole ? sizeof(PackedWorld) + change.whole->heap_bytes() : 0);
    }
    static std::size_t keyframe_bytes(const PackedWorld& keyframe) {
        return sizeof(PackedWorld) + keyframe.heap_bytes();
    }

    std::size_t fixed_limit;
    std::size_t memory_limit = default_memory_limit;
    bool started = false;
    sf::Vector2i size{0, 0};
    std::uint64_t origin = 0;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t shown = 0;
    // The world as the timeline last saw it: the shown step's. Anything else the world holds
    // before the next step was changed since.
    World expected;
    std::deque<PackedWorld> keyframes;
    // The newest keyframe, while a thread of its own packs it: packing takes about two of the
    // largest world's steps, and the step need not wait for it. Till then keyframes.back() holds
    // its step count alone.
    std::future<PackedWorld> packing;
    // Gives the newest keyframe its packed bytes once they are ready (waiting for them).
    void settle();
    std::deque<Change> changes;
    std::size_t records = 0;
    std::array<Stretch, 2> stretches;
    std::uint64_t uses = 0;
    // How long the last step taken again took: whether another fits before a deadline.
    std::chrono::steady_clock::duration last_step_time{};
    std::optional<std::string> damage;

    // Tests damage the kept bytes through it.
    friend struct TimelineRecords;
};
