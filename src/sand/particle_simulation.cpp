#include "sand/particle_simulation.hpp"

#include "catalogue/move_draw.hpp"
#include "fonts/font_lookup.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t material_count = static_cast<std::size_t>(MaterialID::COUNT);

// The 3 x 3 block around a cell is numbered row by row from the row above, 0 to 8; move 4 is the
// cell itself. Neighbour lists give the other eight in this order, and movement numbers its moves
// by it. Small constant tables rather than a division by 3, so that with a known move the step is
// a constant, and with a drawn one a lookup (callgrind, churning 576 by 288: 4 fewer
// instructions a visit than working it out).
constexpr int block_moves = 9;
constexpr int stay_move = 4;
constexpr std::array<int, block_moves> move_columns = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr std::array<int, block_moves> move_rows = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
inline sf::Vector2i move_step(int move) {
    return {move_columns[static_cast<std::size_t>(move)],
            move_rows[static_cast<std::size_t>(move)]};
}

// The neighbour numbered k in a neighbour list (move order, the cell itself left out) and its
// place in storage relative to a cell away from the edges of a grid `width` cells wide.
constexpr int neighbor_move(int k) {
    return k < stay_move ? k : k + 1;
}
inline std::ptrdiff_t storage_step(int move, std::ptrdiff_t width) {
    const sf::Vector2i step = move_step(move);
    return step.y * width + step.x;
}

// Heat exchange's sum over the neighbours, in list order: each gives a tenth of the difference,
// toward its temperature. Air neither gives nor takes heat.
class HeatExchange {
public:
    explicit HeatExchange(float temp) : temp(temp) {}
    void take_from(const Particle& other) {
        if (other.material != MaterialID::Air) {
            sum = sum + temp_transfer * (other.temp - temp);
        }
    }
    float delta() const { return sum; }

private:
    static constexpr float temp_transfer = 0.1f;
    float temp;
    float sum = 0.0f;
};

inline float clamp_temperature(float temp) {
    if (temp < -273.0f) {
        return -273.0f;
    }
    if (temp > 5000.0f) {
        return 5000.0f;
    }
    return temp;
}

// The set of open neighbours, bit k for neighbour k: a particle enters only a cell it outweighs
// that has not moved yet in this step. Which cell states a mover may enter comes from its table
// of pairs: bit 0 of an entry speaks for the first of the pair.
class OpenNeighbors {
public:
    explicit OpenNeighbors(const StepMaterial& mover) : mover(mover) {}
    void add(int k, const Particle& target) {
        open |= unsigned{mover.open_states[cell_state(target.material, target.moved)]} << k;
    }
    unsigned set() const { return open; }

private:
    const StepMaterial& mover;
    unsigned open = 0;
};

// Whether a chance of `p` comes up: one draw of the library's Bernoulli distribution, and none
// when the outcome is certain.
inline bool comes_up(float p) {
    if (p >= 1.0f) {
        return true;
    }
    if (p <= 0.0f) {
        return false;
    }
    return std::bernoulli_distribution(p)(gen);
}

// The neighbours of a cell away from the grid's edges, as update_special reads them: all eight,
// each at a fixed distance in storage, the first three in the row above.
struct InsideRing {
    int index;
    int width;
    static constexpr std::size_t size() { return 8; }
    int index_of(std::size_t k) const {
        const int move = neighbor_move(static_cast<int>(k));
        return index + move_rows[static_cast<std::size_t>(move)] * width +
               move_columns[static_cast<std::size_t>(move)];
    }
    static bool above(std::size_t k) { return k < 3; }
};

// The neighbours of any cell, from its neighbour list.
struct ListedRing {
    const Neighbors& neighbors;
    int row;
    std::size_t size() const { return neighbors.size(); }
    int index_of(std::size_t k) const { return neighbors.indices[k]; }
    bool above(std::size_t k) const { return neighbors.cells[k].y < row; }
};

// The materials around a cell, each neighbour's as a set of one, so that which neighbours hold a
// material of a set is found for all of them at once: bit k for neighbour k. Read once a particle
// rather than by each question (callgrind, every material 256 by 128: 340 against 355
// instructions a cell).
class RingMaterials {
public:
    template <class Ring>
    void read(const Particle* cells, const Ring& ring) {
        std::uint32_t sets[8];
        for (std::size_t k = 0; k < 8; ++k) {
            sets[k] =
                k < ring.size() ? material_bit(cells[ring.index_of(k)].material) : MaterialSet{0};
        }
#if defined(__SSE2__)
        // Put together from the values rather than read from the array: a whole read of what
        // was just stored a word at a time would wait until the words reach the cache.
        low = _mm_setr_epi32(static_cast<int>(sets[0]), static_cast<int>(sets[1]),
                             static_cast<int>(sets[2]), static_cast<int>(sets[3]));
        high = _mm_setr_epi32(static_cast<int>(sets[4]), static_cast<int>(sets[5]),
                              static_cast<int>(sets[6]), static_cast<int>(sets[7]));
#else
        std::memcpy(each.data(), sets, sizeof sets);
#endif
    }

    unsigned holding(MaterialSet set) const {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi32(static_cast<int>(set));
        const __m128i zero = _mm_setzero_si128();
        const __m128i none_low = _mm_cmpeq_epi32(_mm_and_si128(low, wanted), zero);
        const __m128i none_high = _mm_cmpeq_epi32(_mm_and_si128(high, wanted), zero);
        const int none = _mm_movemask_ps(_mm_castsi128_ps(none_low)) |
                         _mm_movemask_ps(_mm_castsi128_ps(none_high)) << 4;
        return ~static_cast<unsigned>(none) & 0xffu;
#else
        unsigned found = 0;
        for (std::size_t k = 0; k < each.size(); ++k) {
            found |= unsigned{(each[k] & set) != 0} << k;
        }
        return found;
#endif
    }

private:
#if defined(__SSE2__)
    __m128i low;
    __m128i high;
#else
    std::array<MaterialSet, 8> each;
#endif
};

// The move of a particle of `mover` with the neighbours of `open` open. The draw is looked up
// with the neighbours its behavior never enters cleared (see StepMaterial::weighted).
inline int draw_move(const StepMaterial& mover, unsigned open) {
    return pick_move(move_draws[mover.behavior][open & mover.weighted], gen);
}

}  // namespace

#if defined(__SSE2__)
// The 3 x 3 block around the visited cell, as the visits along one row keep it from each visit to
// the next. A visit's move decides what the next visit sees of six of its neighbours, and read
// back from the grid that would wait for the move's stores to land: each visit would stand in
// line behind the last one's (visits three cells apart, which share no cell, ran 1.7 times as
// fast). So what the block's cells hold is read from the grid once, as their column enters the
// block, and from then on kept here, changed as the visits change the grid (churning 576 by 288:
// 20.4 against 25.5 ns a particle, although a visit takes 290 instructions instead of 189).
// Positions are numbered as moves are: row by row from the row above, 4 the visited cell.
struct SweepBlock {
    // The cell state (see cell_state) of each position, five bits each from position 0 up.
    std::uint64_t states;
    // The temperatures of the row above, the visited row and the row below: lanes 0 to 2 are the
    // column to the left, the visited column and the column to the right. Lane 3 repeats lane 2.
    __m128 temps[3];
};

namespace {

constexpr unsigned state_bits = 6;
constexpr std::uint64_t state_mask = (1u << state_bits) - 1;
constexpr unsigned own_shift = state_bits * stay_move;

// `field` repeated in the state of every position of the block.
constexpr std::uint64_t spread(unsigned field) {
    std::uint64_t states = 0;
    for (int position = 0; position < block_moves; ++position) {
        states |= static_cast<std::uint64_t>(field) << (state_bits * position);
    }
    return states;
}

inline unsigned state_at(std::uint64_t states, int position) {
    return static_cast<unsigned>(states >> (state_bits * static_cast<unsigned>(position)) &
                                 state_mask);
}

inline MaterialID material_of(unsigned state) {
    return cell_state_material(state);
}
inline bool moved_of(unsigned state) {
    return cell_state_moved(state);
}

// Every lane of `v` set to its lane `i`.
template <int i>
inline __m128 spread_lane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
}

// The block around `cell`, read whole from the grid.
inline SweepBlock read_block(const Particle* cell, std::ptrdiff_t width) {
    SweepBlock block{};
    for (int row = 0; row < 3; ++row) {
        const Particle* left = cell + (row - 1) * width - 1;
        for (int column = 0; column < 3; ++column) {
            const Particle& p = left[column];
            block.states |= static_cast<std::uint64_t>(cell_state(p.material, p.moved))
                            << (state_bits * static_cast<unsigned>(3 * row + column));
        }
        block.temps[row] = _mm_setr_ps(left[0].temp, left[1].temp, left[2].temp, left[2].temp);
    }
    return block;
}

// Moves the block one cell to the right: `column` is the middle cell of the column that enters.
inline void slide_block(SweepBlock& block, const Particle* column, std::ptrdiff_t width) {
    // Each row's left and middle take what its middle and right held; the right is read.
    constexpr std::uint64_t entering = state_mask << (state_bits * 2) |
                                       state_mask << (state_bits * 5) |
                                       state_mask << (state_bits * 8);
    std::uint64_t states = (block.states >> state_bits) & ~entering;
    for (int row = 0; row < 3; ++row) {
        const Particle& p = column[(row - 1) * width];
        states |= static_cast<std::uint64_t>(cell_state(p.material, p.moved))
                  << (state_bits * static_cast<unsigned>(3 * row + 2));
        __m128& temps = block.temps[row];
        temps = _mm_shuffle_ps(temps, _mm_load_ss(&p.temp), _MM_SHUFFLE(0, 0, 2, 1));
    }
    block.states = states;
}

// A whole cell, read and written in one piece. A read of a whole cell is not served straight from
// a store of one of its fields, nor a read of a field from a store of the whole cell: each waits
// until the store has reached the cache, so each cell a visit changes is written once, whole.
static_assert(sizeof(Particle) == 16 && offsetof(Particle, temp) == 4 &&
                  offsetof(Particle, moved) == 12,
              "a cell is one 16-byte vector: temperature in lane 1, the flag in 16-bit lane 6");

inline __m128i load_cell(const Particle* cell) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
}

// The cell read field by field and put together: after stores to single fields, a read of the
// whole cell would wait until they reach the cache, while each field's read is served from its
// own store.
inline __m128i cell_from_fields(const Particle& cell) {
    std::uint32_t words[4];
    std::memcpy(&words[1], &cell.temp, 4);
    std::memcpy(&words[2], &cell.color, 4);
    words[0] = static_cast<std::uint32_t>(cell.material) | std::uint32_t{cell.state} << 8;
    words[3] = cell.moved;
    return _mm_setr_epi32(static_cast<int>(words[0]), static_cast<int>(words[1]),
                          static_cast<int>(words[2]), static_cast<int>(words[3]));
}

inline void store_cell(Particle* cell, __m128i bits) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), bits);
}

inline __m128i with_temperature(__m128i cell, float temp) {
    const __m128 fields = _mm_castsi128_ps(cell);
    const __m128 low = _mm_unpacklo_ps(fields, _mm_set_ss(temp));
    return _mm_castps_si128(_mm_shuffle_ps(low, fields, _MM_SHUFFLE(3, 2, 1, 0)));
}

// Puts `leaving`, the cell `from` as its visit leaves it, into `to` and what `to` held into
// `from`, and marks both moved, as swap does. With from equal to to the particle stays: its cell
// holds `leaving`, its moved flag clear. Written both ways whether the particle moves or stays:
// which it does is a coin toss (callgrind, churning 576 by 288: 0.42 fewer mispredicted branches
// a visit). Returns what `to` held.
inline __m128i exchange_cells(__m128i leaving, Particle* from, Particle* to) {
    const bool moves = from != to;
    const __m128i target = load_cell(to);
    store_cell(from, _mm_insert_epi16(target, moves, 6));
    store_cell(to, _mm_insert_epi16(leaving, moves, 6));
    return target;
}

// For each set of three cells (bit i for lane i), lanes of all ones where the bit is set.
alignas(16) const std::array<std::array<std::uint32_t, 4>, 8> lane_masks = [] {
    std::array<std::array<std::uint32_t, 4>, 8> masks{};
    for (std::size_t set = 0; set < masks.size(); ++set) {
        for (std::size_t i = 0; i < 3; ++i) {
            masks[set][i] = ((set >> i) & 1u) != 0 ? ~0u : 0u;
        }
    }
    return masks;
}();

inline __m128 lane_mask(unsigned set) {
    return _mm_load_ps(reinterpret_cast<const float*>(lane_masks[set].data()));
}

// The set of open neighbours in the block, as OpenNeighbors finds it. A look-up of a pair of
// neighbours at once would take fewer instructions, but its table, 4 KiB for each material, left
// the cache in a world of many materials: a world of every material missed it about once a visit.
inline unsigned open_in_block(const StepMaterial& mover, std::uint64_t states) {
    const auto at = [&](unsigned position) {
        return unsigned{mover.open_states[(states >> (state_bits * position)) & state_mask]};
    };
    return at(0) | at(1) << 1 | at(2) << 2 | at(3) << 3 | at(5) << 4 | at(6) << 5 | at(7) << 6 |
           at(8) << 7;
}

// Heat exchange over the block, exactly as HeatExchange does it neighbour by neighbour: each
// difference and share is worked out for a whole row at once, with single-float vector
// operations that round as float arithmetic does, and air's shares masked to +0, which leaves
// the sum as it was (the sum starts at +0 and so is never -0). The shares are then summed one at
// a time in list order. Returns the visited particle's new temperature.
inline float exchanged_temperature(const SweepBlock& block) {
    const __m128 own = spread_lane<1>(block.temps[1]);
    const __m128 transfer = _mm_set1_ps(0.1f);
    // Bit 6p + 5 is set where position p holds anything but air: a material of 1 to 31 plus 31
    // has bit 5 set, air plus 31 has not, and no field carries into the next (callgrind, churning
    // 576 by 288: 20 fewer instructions a visit than testing the fields one by one).
    static_assert(static_cast<unsigned>(MaterialID::COUNT) <= 32,
                  "a material plus 31 stays below 64");
    constexpr std::uint64_t materials_only = spread(0x1fu);
    constexpr std::uint64_t thirty_ones = spread(31u);
    constexpr std::uint64_t thirty_twos = spread(32u);
    const std::uint64_t occupied = ((block.states & materials_only) + thirty_ones) & thirty_twos;
    __m128 shares[3];
    for (unsigned row = 0; row < 3; ++row) {
        // The row's three bits, 6 apart, gathered into bits 0 to 2 by one multiplication whose
        // partial products never meet.
        const std::uint64_t bits = (occupied >> (state_bits * 3 * row + 5)) & 0x1041u;
        const unsigned set = static_cast<unsigned>((bits * 0x1084u) >> 12) & 7u;
        const __m128 difference = _mm_sub_ps(block.temps[row], own);
        shares[row] = _mm_and_ps(_mm_mul_ps(difference, transfer), lane_mask(set));
    }
    const auto lane_1 = spread_lane<1>;
    const auto lane_2 = spread_lane<2>;
    __m128 sum = _mm_setzero_ps();
    sum = _mm_add_ss(sum, shares[0]);
    sum = _mm_add_ss(sum, lane_1(shares[0]));
    sum = _mm_add_ss(sum, lane_2(shares[0]));
    sum = _mm_add_ss(sum, shares[1]);
    sum = _mm_add_ss(sum, lane_2(shares[1]));
    sum = _mm_add_ss(sum, shares[2]);
    sum = _mm_add_ss(sum, lane_1(shares[2]));
    sum = _mm_add_ss(sum, lane_2(shares[2]));
    return clamp_temperature(_mm_cvtss_f32(_mm_add_ss(own, sum)));
}

// For each position, lanes of all ones at its place in its row.
alignas(16)
    const std::array<std::array<std::array<std::uint32_t, 4>, 3>, block_moves> position_masks = [] {
        std::array<std::array<std::array<std::uint32_t, 4>, 3>, block_moves> masks{};
        for (std::size_t p = 0; p < masks.size(); ++p) {
            masks[p][p / 3][p % 3] = ~0u;
        }
        return masks;
    }();

inline __m128 position_mask(int position, std::size_t row) {
    return _mm_load_ps(reinterpret_cast<const float*>(
        position_masks[static_cast<std::size_t>(position)][row].data()));
}

// Sets the temperature at `position` to `temp`, given in every lane.
inline void set_temperature(SweepBlock& block, int position, __m128 temp) {
    for (std::size_t row = 0; row < 3; ++row) {
        const __m128 mask = position_mask(position, row);
        block.temps[row] = _mm_or_ps(_mm_andnot_ps(mask, block.temps[row]), _mm_and_ps(mask, temp));
    }
}

// The visited particle, now at `temp` (in every lane), has moved to position `move`, or stayed
// where `move` is the cell itself; `target` is what the grid held there before. The block
// changes as exchange_cells changed the grid. The target's temperature is taken from the cell
// read anyway rather than picked out of the block (callgrind, churning 576 by 288: 14 fewer
// instructions a visit).
inline void move_in_block(SweepBlock& block, int move, __m128 temp, __m128i target) {
    // States: the two positions exchange their materials, and both are marked moved when they
    // differ.
    const unsigned at = state_bits * static_cast<unsigned>(move);
    const std::uint64_t target_state = (block.states >> at) & state_mask;
    const std::uint64_t own = (block.states >> own_shift) & state_mask;
    const bool moved = move != stay_move;
    std::uint64_t states = block.states & ~(state_mask << at) & ~(state_mask << own_shift);
    states |= std::uint64_t{cell_state(material_of(static_cast<unsigned>(own)), moved)} << at;
    states |= std::uint64_t{cell_state(material_of(static_cast<unsigned>(target_state)), moved)}
              << own_shift;
    block.states = states;

    // Temperatures: the visited cell takes the target's, then the target the visited
    // particle's, which leaves a particle that stays at its own new temperature.
    const __m128 own_mask = position_mask(stay_move, 1);
    const __m128 target_temp = spread_lane<1>(_mm_castsi128_ps(target));
    block.temps[1] =
        _mm_or_ps(_mm_andnot_ps(own_mask, block.temps[1]), _mm_and_ps(own_mask, target_temp));
    set_temperature(block, move, temp);
}
}  // namespace
#endif

sf::Font arial = load_startup_font();

ParticleSimulation::ParticleSimulation(sf::Vector2i size)
    : size(size),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      special_order(material_count * static_cast<std::size_t>(size.x)) {
    const int len = size.x * size.y;
    particle_layers.resize(static_cast<std::size_t>(len));
    for (int index = 0; index < len; ++index) {
        Particle particle;
        particle.temp = 20.0f;
        particle.material = MaterialID::Air;
        particle_layers[static_cast<std::size_t>(index)] = particle;
    }
}

ParticleSimulation::ParticleSimulation(sf::Vector2i size, std::vector<Particle> cells,
                                       std::uint64_t step_count)
    : size(size),
      particle_layers(std::move(cells)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      step_count(step_count),
      special_order(material_count * static_cast<std::size_t>(size.x)) {
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
}

int ParticleSimulation::get_index(sf::Vector2i position) const {
    if (position.x < 0 || position.x >= size.x || position.y < 0 || position.y >= size.y) {
        return -1;
    }
    return position.y * size.x + position.x;
}

sf::Vector2i ParticleSimulation::get_coordinate(int index) const {
    if (index < 0 || index >= size.x * size.y) {
        return {-1, -1};
    }
    return {index % size.x, index / size.x};
}

Neighbors ParticleSimulation::get_surroundings(sf::Vector2i pos) const {
    Neighbors neighbors;
    for (int move = 0; move < block_moves; ++move) {
        const sf::Vector2i new_position = pos + move_step(move);
        const int index = get_index(new_position);
        if (move != stay_move && index != -1) {
            neighbors.cells[neighbors.count] = new_position;
            neighbors.indices[neighbors.count] = index;
            ++neighbors.count;
        }
    }
    return neighbors;
}

void ParticleSimulation::swap(sf::Vector2i a, sf::Vector2i b) {
    Particle& cell_a = particle_layers[static_cast<std::size_t>(get_index(a))];
    Particle& cell_b = particle_layers[static_cast<std::size_t>(get_index(b))];
    const Particle particle_a = cell_a;
    cell_a = cell_b;
    cell_b = particle_a;
    cell_a.moved = true;
    cell_b.moved = true;
}

void ParticleSimulation::count_particles() const {
    if (particle_count_known) {
        return;
    }
    particle_count = 0;
    active_count = 0;
    for (const Particle& particle : particle_layers) {
        count_change(MaterialID::Air, particle.material);
    }
    particle_count_known = true;
}

std::size_t ParticleSimulation::get_particle_count() const {
    count_particles();
    return particle_count;
}

ParticleInformation ParticleSimulation::get_particle_information(sf::Vector2i position) const {
    const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
    if (!cell) {
        return ParticleInformation{};
    }
    const int index = get_index(*cell);
    const Particle particle = particle_layers[static_cast<std::size_t>(index)];
    Material& material = materials[particle.material];
    ParticleInformation info;
    info.valid_particle = true;
    info.material_name = material.identifier;
    info.behavior_name = behaviors[material.behavior].identifier;
    info.temp = particle.temp;
    return info;
}

std::optional<MaterialID> ParticleSimulation::material_at(sf::Vector2i position) const {
    // The cell the overlay describes for the same position.
    const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
    if (!cell) {
        return std::nullopt;
    }
    return particle_layers[static_cast<std::size_t>(get_index(*cell))].material;
}

// Flattened: every call a step makes is inlined into it, so the compiler sees each visit whole
// and no visit pays for a call.
[[gnu::flatten]] void ParticleSimulation::update() {
    // The count stops at its largest value rather than wrapping to 0: a world that old still
    // runs, and its count still says it is at least that old.
    if (step_count != std::numeric_limits<std::uint64_t>::max()) {
        ++step_count;
    }
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
    // Bottom row first, so a particle that falls lands in a row already swept and is not visited
    // again. The order never alternates or shuffles: the only randomness of a step is in gen.
    // The cells on the border are visited apart, so that a visit inside, nearly every visit,
    // checks no bounds and keeps its neighbours at hand (churning 576 by 288: half the time of
    // every visit going the bounds-checked way; callgrind: 256 instructions and 0.36 mispredicted
    // branches a visit, against 505 and 1.63).
    count_particles();
    for (int y = size.y - 1; y >= 0; --y) {
        // Checked row by row: the count follows every change the step makes.
        if (active_count != 0) {
            update_specials(y);
        }
        if (y == 0 || y == size.y - 1 || size.x < 3) {
            for (int x = 0; x < size.x; ++x) {
                visit_edge({x, y});
            }
            continue;
        }
        visit_edge({0, y});
        sweep_inside(y);
        visit_edge({size.x - 1, y});
    }
}

void ParticleSimulation::update_particle(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    Particle particle;
    if (begin_visit(coordinate, coordinate_index, particle)) {
        update_movement(particle, coordinate, coordinate_index);
    }
}

void ParticleSimulation::visit_edge(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    Particle particle;
    if (begin_visit(coordinate, coordinate_index, particle)) {
        move_by_table(particle, coordinate, coordinate_index);
    }
}

bool ParticleSimulation::begin_visit(sf::Vector2i coordinate, int coordinate_index,
                                     Particle& particle) {
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].material == MaterialID::Air) {
        return false;
    }
    // The copy keeps the temperature the particle had when the visit began: heat exchange writes
    // only the grid cell, and the phase change tests the thresholds against this older value.
    particle = particle_layers[static_cast<std::size_t>(coordinate_index)];
    const Neighbors surroundings = get_surroundings(coordinate);
    update_temp(particle, coordinate_index, surroundings);
    update_material(particle, coordinate_index);
    return true;
}

void ParticleSimulation::update_specials(int y) {
    // The row's particles sorted by material, as they stand when the pass begins: one run of
    // places a material. Taking the materials one after another, rather than the row's cells in
    // order, keeps every test of what a material does going the same way for a whole run
    // (callgrind, every material 256 by 128: 1.06 against 1.50 mispredicted branches a cell).
    const int width = size.x;
    const Particle* const row = particle_layers.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::array<int, material_count> counts{};
    // The row above has not been read since the step began, and the pass reaches it out of
    // order, where the hardware does not see it coming: it is fetched a line at a time while the
    // row is sorted (every material 576 by 288: 84.7 against 88.5 ns a particle, fastest of 16
    // runs each).
    const Particle* const above = y > 0 ? row - width : row;
    for (int x = 0; x < width; ++x) {
        if (x % 4 == 0) {
            __builtin_prefetch(above + x);
        }
        const auto material = static_cast<std::size_t>(row[x].material);
        special_order[material * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(counts[material]++)] = x;
    }
    for (std::size_t material = 0; material < material_count; ++material) {
        if (!step_materials[static_cast<MaterialID>(material)].active) {
            continue;
        }
        const int* const places = special_order.data() + material * static_cast<std::size_t>(width);
        for (int i = 0; i < counts[material]; ++i) {
            update_special_at({places[i], y}, static_cast<MaterialID>(material));
        }
    }
}

void ParticleSimulation::update_specials_plain(int y) {
    std::vector<MaterialID> held;
    for (int x = 0; x < size.x; ++x) {
        held.push_back(particle_layers[static_cast<std::size_t>(get_index({x, y}))].material);
    }
    for (std::size_t material = 0; material < material_count; ++material) {
        if (!step_materials[static_cast<MaterialID>(material)].active) {
            continue;
        }
        for (int x = 0; x < size.x; ++x) {
            if (held[static_cast<std::size_t>(x)] == static_cast<MaterialID>(material)) {
                update_special_at({x, y}, static_cast<MaterialID>(material));
            }
        }
    }
}

void ParticleSimulation::update_special_at(sf::Vector2i coordinate, MaterialID material) {
    const int index = get_index(coordinate);
    // A particle that an earlier one of the pass has changed waits for its next step.
    if (particle_layers[static_cast<std::size_t>(index)].material != material) {
        return;
    }
    if (coordinate.x > 0 && coordinate.x < size.x - 1 && coordinate.y > 0 &&
        coordinate.y < size.y - 1) {
        update_special(index, InsideRing{index, size.x});
    } else {
        update_special(index, ListedRing{get_surroundings(coordinate), coordinate.y});
    }
}

void ParticleSimulation::sweep_inside(int y) {
#if defined(__SSE2__)
    // The row's cells and the grid's width are held apart from the grid's fields, which the
    // visits' stores could change as far as the compiler can tell, so they are not read again
    // every visit (callgrind, churning 576 by 288: 31 fewer instructions a visit).
    const std::ptrdiff_t width = size.x;
    Particle* const first = particle_layers.data() + y * width + 1;
    Particle* const last = first + width - 2;
    SweepBlock block = read_block(first, width);
    for (Particle* cell = first;;) {
        visit_inside(cell, width, block);
        if (++cell == last) {
            break;
        }
        // Air here and in the next cell: a run of air, whose visits change nothing. The run is
        // passed over and the block read afresh where it ends, rather than carried through it
        // (576 by 288: 0.12 against 0.46 ms a step when empty, 1.6 against 2.1 with its lower half
        // a settled pile of sand).
        constexpr int right = stay_move + 1;
        if (material_of(state_at(block.states, right)) == MaterialID::Air && cell + 1 != last &&
            cell[1].material == MaterialID::Air) {
            cell += 2;
            while (cell != last && cell->material == MaterialID::Air) {
                ++cell;
            }
            if (cell == last) {
                break;
            }
            block = read_block(cell, width);
            continue;
        }
        slide_block(block, cell + 1, width);
    }
#else
    for (int x = 1; x < size.x - 1; ++x) {
        visit_edge({x, y});
    }
#endif
}

#if defined(__SSE2__)
void ParticleSimulation::visit_inside(Particle* cell, std::ptrdiff_t width, SweepBlock& block) {
    unsigned own = state_at(block.states, stay_move);
    if (material_of(own) == MaterialID::Air) {
        return;
    }
    // The particle's temperature as the visit began, which the phase change tests.
    const float start_temp = _mm_cvtss_f32(spread_lane<1>(block.temps[1]));

    // Heat exchange, as update_temp. The cell as the visit leaves it is built here, and written
    // once at the end.
    float temp = exchanged_temperature(block);
    __m128i leaving = with_temperature(load_cell(cell), temp);

    // Phase change, as update_material. One test of the window between the material's
    // thresholds finds that nothing can change, as it does for nearly every visit; only outside
    // it are the thresholds looked at one by one (callgrind, churning 576 by 288: 0.44 fewer
    // mispredicted branches a visit).
    const StepMaterial& entry = step_materials[material_of(own)];
    if ((start_temp > entry.changes_above) | (start_temp < entry.changes_below)) {
        // Rare: the phase change the plain way; then the cell afresh, and the move as for any
        // other particle.
        Particle particle = *cell;
        cell->temp = temp;
        update_material(particle, static_cast<int>(cell - particle_layers.data()));
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(cell->material, cell->moved)} << own_shift;
        own = state_at(block.states, stay_move);
    }
    const __m128 temps = _mm_set1_ps(temp);

    // Movement, as update_movement.
    if (moved_of(own)) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return;
    }
    const StepMaterial& mover = step_materials[material_of(own)];
    const int move = draw_move(mover, open_in_block(mover, block.states));
    const __m128i target = exchange_cells(leaving, cell, cell + storage_step(move, width));
    move_in_block(block, move, temps, target);
}
#endif

void ParticleSimulation::update_temp(Particle& particle, int coordinate_index,
                                     const Neighbors& surroundings) {
    HeatExchange heat(particle.temp);
    for (std::size_t k = 0; k < surroundings.size(); ++k) {
        // Read from the grid now, so neighbours already visited in this sweep give their new
        // temperature.
        heat.take_from(particle_layers[static_cast<std::size_t>(surroundings.indices[k])]);
    }
    Particle& cell = particle_layers[static_cast<std::size_t>(coordinate_index)];
    cell.temp = clamp_temperature(particle.temp + heat.delta());
}

void ParticleSimulation::update_material(Particle& particle, int coordinate_index) {
    // The push past the threshold keeps a particle that has just changed from changing straight
    // back while its temperature sits near the threshold.
    const float launchpad = 5.0f;
    const Material& entry = materials[particle.material];
    MaterialID new_material = particle.material;
    if (particle.temp > entry.state_change_high_temp &&
        entry.state_change_high_new != particle.material) {
        new_material = entry.state_change_high_new;
        particle.temp += launchpad;
    }
    if (particle.temp < entry.state_change_low_temp &&
        entry.state_change_low_new != particle.material) {
        new_material = entry.state_change_low_new;
        particle.temp -= launchpad;
    }
    if (new_material == particle.material) {
        return;
    }
    count_change(particle.material, new_material);
    particle.material = new_material;
    particle.color = random_color(new_material);
    particle.state = initial_state(new_material);
    particle_layers[static_cast<std::size_t>(coordinate_index)] = particle;
}

void ParticleSimulation::become(int index, MaterialID material, sf::Color color) {
    Particle& cell = particle_layers[static_cast<std::size_t>(index)];
    count_change(cell.material, material);
    cell.material = material;
    cell.color = color;
    cell.state = initial_state(material);
    // Fresh air, as the brush leaves it; anything else keeps the heat it had, within the range
    // heat exchange keeps.
    cell.temp = material == MaterialID::Air ? 20.0f : clamp_temperature(cell.temp);
}

template <class Ring>
void ParticleSimulation::update_special(int coordinate_index, const Ring& surroundings) {
    Particle& cell = particle_layers[static_cast<std::size_t>(coordinate_index)];
    const MaterialID material = cell.material;
    const MaterialTraits& traits = material_traits[material];
    const std::size_t count = surroundings.size();
    const auto neighbor = [&](std::size_t k) -> Particle& {
        return particle_layers[static_cast<std::size_t>(surroundings.index_of(k))];
    };
    // Air has one colour; a particle made here takes it without a draw from gen (which the brush,
    // erasing, makes as it always has).
    const auto new_color = [](MaterialID into) {
        return into == MaterialID::Air ? materials[MaterialID::Air].base_color : random_color(into);
    };
    // The particle itself becomes something else: what the new material does besides moving
    // starts at the next step.
    const auto turn_into = [&](MaterialID into) {
        become(coordinate_index, into, new_color(into));
    };
    // The neighbours, bit k for neighbour k, that hold a material of `set`. Each neighbour is
    // read with no branch on what it holds: in a world of many materials such branches
    // mispredict at every visit, while the loops over the bits that are set run only for what is
    // really there.
    RingMaterials around;
    bool around_known = false;
    const auto holding = [&](MaterialSet set) {
        if (!around_known) {
            around.read(particle_layers.data(), surroundings);
            around_known = true;
        }
        return around.holding(set);
    };
    const auto lowest = [](unsigned bits) { return static_cast<std::size_t>(__builtin_ctz(bits)); };
    const auto neighbor_becomes = [&](std::size_t k, MaterialID into) {
        become(surroundings.index_of(k), into, new_color(into));
        around_known = false;
    };

    // Reactions: the first row and neighbour that come up, neighbours in list order, rows in
    // the table's order; one a step.
    for (unsigned candidates = holding(reactive_sets[material]); candidates != 0;
         candidates &= candidates - 1) {
        const std::size_t k = lowest(candidates);
        Particle& other = neighbor(k);
        bool reacted = false;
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
                turn_into(reaction.a_becomes);
                return;
            }
            reacted = true;
            break;
        }
        if (reacted) {
            break;
        }
    }

    if (traits.lifetime != 0) {
        if (cell.state <= 1) {
            turn_into(traits.ages_into);
            return;
        }
        --cell.state;
    }

    if (traits.burns) {
        if (cell.state > 0) {
            cell.temp = std::max(cell.temp, traits.flame_temp);
            if (traits.gives_off != MaterialID::Air && comes_up(traits.give_off_chance)) {
                // Into the first air above it.
                for (std::size_t k = 0; k < count; ++k) {
                    if (surroundings.above(k) && neighbor(k).material == MaterialID::Air) {
                        neighbor_becomes(k, traits.gives_off);
                        neighbor(k).temp = traits.flame_temp;
                        break;
                    }
                }
            }
            if (--cell.state == 0) {
                turn_into(traits.burns_into);
                return;
            }
        } else if (cell.temp > traits.ignition_temp) {
            cell.state = traits.burn_steps;
        } else {
            unsigned lit = 0;
            for (std::size_t k = 0; k < count; ++k) {
                lit |= unsigned{neighbor(k).state != 0} << k;
            }
            const bool aflame = (holding(flame_set) | (holding(burning_set) & lit)) != 0;
            if (aflame && comes_up(traits.catch_chance)) {
                cell.state = traits.burn_steps;
            }
        }
    }

    if (traits.sprout_chance > 0.0f && holding(traits.soil) != 0 && holding(traits.water) != 0 &&
        comes_up(traits.sprout_chance)) {
        turn_into(traits.sprouts_into);
        return;
    }

    if (traits.clones) {
        if (cell.state == 0) {
            const unsigned takes = holding(clonable_set);
            if (takes != 0) {
                const MaterialID touching = neighbor(lowest(takes)).material;
                cell.state = static_cast<std::uint8_t>(static_cast<unsigned>(touching) + 1);
            }
        } else {
            const MaterialID cloned = static_cast<MaterialID>(cell.state - 1);
            for (unsigned air = holding(material_bit(MaterialID::Air)); air != 0; air &= air - 1) {
                const std::size_t k = lowest(air);
                if (comes_up(traits.clone_chance)) {
                    neighbor_becomes(k, cloned);
                    neighbor(k).temp = materials[cloned].paint_temp;
                }
            }
        }
    }

    if (traits.drains) {
        for (unsigned movers = holding(movable_set); movers != 0; movers &= movers - 1) {
            neighbor_becomes(lowest(movers), MaterialID::Air);
        }
    }
}

void ParticleSimulation::update_movement(Particle& particle, sf::Vector2i coordinate,
                                         int coordinate_index) {
    // Move by move, with the library's own distribution: the step's faster visits are held to
    // this one, cell by cell and word by word of gen.
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].moved) {
        return;
    }
    const Material& material = materials[particle.material];
    const std::vector<std::uint8_t>& weights = behaviors[material.behavior].movement_weights;
    std::vector<int> valid_moves;
    std::vector<int> valid_weights;
    for (int i = 0; i < block_moves; ++i) {
        const int weight = weights[static_cast<std::size_t>(i)];
        if (weight == 0) {
            continue;
        }
        if (i != stay_move) {
            const int index = get_index(coordinate + move_step(i));
            if (index == -1) {
                continue;
            }
            const Particle& target = particle_layers[static_cast<std::size_t>(index)];
            if (target.moved || !(material.density > materials[target.material].density)) {
                continue;
            }
        }
        valid_moves.push_back(i);
        valid_weights.push_back(weight);
    }
    if (valid_moves.empty()) {
        return;
    }
    std::discrete_distribution<int> dist(valid_weights.begin(), valid_weights.end());
    const int choice = dist(gen);
    const int move_index = valid_moves[static_cast<std::size_t>(choice)];
    if (move_index != stay_move) {
        swap(coordinate, coordinate + move_step(move_index));
    }
}

void ParticleSimulation::move_by_table(const Particle& particle, sf::Vector2i coordinate,
                                       int coordinate_index) {
    Particle* const cell = particle_layers.data() + coordinate_index;
    if (cell->moved) {
        return;
    }
    const StepMaterial& mover = step_materials[particle.material];
    // Neighbours off the grid are closed.
    OpenNeighbors open(mover);
    for (int k = 0; k < 8; ++k) {
        const int index = get_index(coordinate + move_step(neighbor_move(k)));
        if (index != -1) {
            open.add(k, particle_layers[static_cast<std::size_t>(index)]);
        }
    }
    const int move = draw_move(mover, open.set());
    move_particle(cell, particle_layers.data() + get_index(coordinate + move_step(move)));
}

void ParticleSimulation::move_particle(Particle* from, Particle* to) {
#if defined(__SSE2__)
    exchange_cells(load_cell(from), from, to);
#else
    const bool moves = from != to;
    const Particle leaving = *from;
    const Particle entered = *to;
    *from = entered;
    *to = leaving;
    from->moved = moves;
    to->moved = moves;
#endif
}

void ParticleSimulation::brush(int brush_size, sf::Vector2i position, MaterialID material) {
    const std::optional<sf::Vector2i> centre = geometry.brush_centre(position);
    if (!centre) {
        return;
    }
    brush_at_cell(brush_size, *centre, material);
}

void ParticleSimulation::brush_at_cell(int brush_size, sf::Vector2i cell, MaterialID material) {
    // Only the part of the square inside the grid is walked: any int is a size, and the whole
    // square of a huge one would take billions of steps to skip cells off the grid. Off-grid
    // cells draw no colour, so the cut keeps the order of the draws.
    const CellBlock block = geometry.block_around(cell, brush_size);
    // Columns outer, rows inner: this fixes the order in which the new colours draw from gen.
    for (int x = block.min.x; x <= block.max.x; ++x) {
        for (int y = block.min.y; y <= block.max.y; ++y) {
            const int index = get_index({x, y});
            Particle& cell = particle_layers[static_cast<std::size_t>(index)];
            if (cell.material == MaterialID::Air || material == MaterialID::Air) {
                become(index, material, random_color(material));
                cell.temp = materials[material].paint_temp;
            }
        }
    }
}
