// Drives the grid with arbitrary bytes and aborts, so that libFuzzer reports the input, as soon as
// the grid breaks one of the promises the rest of the program relies on.
//
// An input is a script:
//   byte 0           columns: 1 + (byte mod 64), times 1, 3, 6 or 9 by the byte's top two bits,
//                    so that worlds reach every pitch from 1 up
//   byte 1           rows, 1 + (byte mod 64), or 1 + (byte mod 8) beside more than 64 columns,
//                    which keeps every world within about 4,600 cells and the runs quick; with
//                    its top bit set the world runs under the natural rules
//   byte 2           the seed of gen, so that every input replays exactly
//   then operations until the input ends, each one byte (mod 4) followed by its arguments:
//     0 brush:  size, x, y (numbers), then one byte for the material (mod COUNT)
//     1 update
//     2 query:  x, y (numbers)
//     3 heat:   column and row (one byte each, mod the grid's size), a number and a byte that
//               give the cell a temperature within -273 ... 5000
// Painting writes each material's paint temperature, so without heat the grid would stay near a
// few fixed temperatures; heat reaches every threshold and the clamps of heat exchange.
// A number starts with a byte whose low three bits choose how it is read:
//   0 INT_MIN   1 INT_MAX   2 the next byte   3 the next byte times 3 (pixels across the grid)
//   4 minus the next byte   5 the next two bytes as a signed 16-bit value
//   6 the next four bytes as a signed 32-bit value
//   7 INT_MAX minus the next byte, or INT_MIN plus it when bit 3 of the first byte is set
// Bytes past the end of the input read as 0.
#include "sand/particle_simulation.hpp"
#include "support/probe.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// Heat exchange keeps temperatures within -273 ... 5000 and a phase change pushes them at most 5
// further; these bounds leave room for that and catch anything that runs away.
constexpr float lowest_temp = -300.0f;
constexpr float highest_temp = 5100.0f;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "simulation_fuzz: broken: %s\n", promise);
    std::abort();
}

void require(bool holds, const char* promise) {
    if (!holds) {
        broken(promise);
    }
}

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool done() const { return pos >= size; }

    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }

    int number() {
        const std::uint8_t kind = byte();
        switch (kind & 7) {
            case 0:
                return INT_MIN;
            case 1:
                return INT_MAX;
            case 2:
                return byte();
            case 3:
                return byte() * 3;
            case 4:
                return -byte();
            case 5: {
                const std::uint16_t low = byte();
                const std::uint16_t high = byte();
                return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
            }
            case 6: {
                std::uint32_t bits = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    bits |= static_cast<std::uint32_t>(byte()) << shift;
                }
                std::int32_t value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            default:
                return (kind & 8) != 0 ? INT_MIN + byte() : INT_MAX - byte();
        }
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

struct Grid {
    ParticleSimulation sim;
    int columns;
    int rows;

    const std::vector<Particle>& cells() const { return P::cells(sim); }
    const Particle& at(int x, int y) const {
        return cells()[static_cast<std::size_t>(y * columns + x)];
    }
};

bool same(const Particle& a, const Particle& b) {
    return a.material == b.material && a.temp == b.temp && a.color == b.color && a.moved == b.moved;
}

// What holds after every operation, whatever the input.
void check_cells(const Grid& grid) {
    require(P::size(grid.sim) == V(grid.columns, grid.rows), "the grid keeps its size");
    require(grid.cells().size() == static_cast<std::size_t>(grid.columns * grid.rows),
            "the grid keeps its number of cells");
    for (const Particle& cell : grid.cells()) {
        require(cell.material < M::COUNT, "every cell holds a material below COUNT");
        require(state_possible(grid.sim.get_catalogue(), cell.material, cell.state),
                "every cell's state is one its material can have");
        require(std::isfinite(cell.temp), "every temperature is a finite number");
        require(cell.temp >= lowest_temp && cell.temp <= highest_temp,
                "every temperature stays within -300 ... 5100");
    }
}

// The brush against the square it is defined by, walked cell by cell in 64-bit arithmetic: which
// cells it writes, what it writes, and that the colours come from gen column by column from the
// left, each column from the top.
void check_brush(const Grid& grid, const std::vector<Particle>& before, const Mt19937& gen_before,
                 int brush_size, V position, M material) {
    const long long cell_stride = grid.sim.get_geometry().pitch();
    const bool on_drawing = position.x >= 0 && position.y >= 0 &&
                            position.x <= grid.columns * cell_stride &&
                            position.y <= grid.rows * cell_stride;
    const long long centre_x = position.x / cell_stride;
    const long long centre_y = position.y / cell_stride;
    const long long half = brush_size / 2;

    const Mt19937 gen_after = gen;
    gen = gen_before;
    for (int x = 0; x < grid.columns; ++x) {
        for (int y = 0; y < grid.rows; ++y) {
            const Particle& old = before[static_cast<std::size_t>(y * grid.columns + x)];
            const Particle& now = grid.at(x, y);
            const bool covered =
                on_drawing && std::llabs(x - centre_x) <= half && std::llabs(y - centre_y) <= half;
            if (covered && (old.material == M::Air || material == M::Air)) {
                require(now.material == material &&
                            now.temp == grid.sim.paint_temperature(material) &&
                            now.moved == old.moved,
                        "a brushed cell is a fresh particle at its material's paint temperature "
                        "with its moved flag kept");
                require(now.color == random_color(material),
                        "brushed cells draw their colours in column order");
            } else {
                require(same(now, old), "the brush leaves every other cell alone");
            }
        }
    }
    require(gen == gen_after, "the brush draws one colour per written cell and nothing else");
    gen = gen_after;
}

void check_query(const Grid& grid, V position) {
    const ParticleInformation info = grid.sim.get_particle_information(position);
    // Integer division truncates toward zero, as the query's own mapping does.
    const int cell_stride = grid.sim.get_geometry().pitch();
    const int x = position.x / cell_stride;
    const int y = position.y / cell_stride;
    const bool on_cell = x >= 0 && x < grid.columns && y >= 0 && y < grid.rows;
    require(info.valid_particle == on_cell, "a query is valid exactly on a cell");
    if (!on_cell) {
        require(info.material_name.empty() && info.behavior_name.empty() && info.temp == 0.0f,
                "a query off the grid answers the empty record");
        return;
    }
    const Particle& cell = grid.at(x, y);
    const Material& material = materials[cell.material];
    require(info.material_name == material.identifier, "a query names the cell's material");
    require(info.behavior_name == behaviors[material.behavior].identifier,
            "a query names the behavior of the cell's material");
    require(info.temp == cell.temp, "a query reports the cell's temperature");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_material_behaviors();
    register_materials();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    static const int column_scales[4] = {1, 3, 6, 9};
    const std::uint8_t column_byte = script.byte();
    const int columns = (1 + column_byte % 64) * column_scales[column_byte / 64];
    const std::uint8_t row_byte = script.byte();
    const int rows = 1 + row_byte % (columns > 64 ? 8 : 64);
    gen.seed(script.byte());
    Grid grid{ParticleSimulation({columns, rows}), columns, rows};
    grid.sim.set_rules(row_byte >= 128 ? Rules::Natural : Rules::Classic);
    const GridGeometry& geometry = grid.sim.get_geometry();
    const int pitch = geometry.pitch();
    require(geometry.extent() == V(columns * pitch, rows * pitch) &&
                geometry.extent().x <= world_area_width && geometry.extent().y <= world_area_height,
            "the world's drawing fits the world area");
    require(columns * (pitch + 1) > world_area_width || rows * (pitch + 1) > world_area_height,
            "the pitch is the largest that fits");
    check_cells(grid);

    while (!script.done()) {
        switch (script.byte() % 4) {
            case 0: {
                const int brush_size = script.number();
                const int x = script.number();
                const int y = script.number();
                const M material = static_cast<M>(script.byte() % static_cast<int>(M::COUNT));
                const std::vector<Particle> before = grid.cells();
                const Mt19937 gen_before = gen;
                grid.sim.brush(brush_size, {x, y}, material);
                check_cells(grid);
                check_brush(grid, before, gen_before, brush_size, {x, y}, material);
                break;
            }
            case 1: {
                const std::size_t count = grid.sim.get_particle_count();
                const bool classic_only =
                    std::all_of(grid.cells().begin(), grid.cells().end(), [](const Particle& p) {
                        return static_cast<std::size_t>(p.material) < classic_material_count;
                    });
                grid.sim.update();
                check_cells(grid);
                const std::size_t particles = static_cast<std::size_t>(
                    std::count_if(grid.cells().begin(), grid.cells().end(),
                                  [](const Particle& p) { return p.material != M::Air; }));
                require(grid.sim.get_particle_count() == particles,
                        "the kept particle count is the number of particles");
                // The newer materials burn away, fade, react, clone and drain; the classic ones
                // only move and change phase.
                require(!classic_only || particles == count,
                        "a step of the classic materials neither creates nor destroys particles");
                break;
            }
            case 2: {
                const int x = script.number();
                const int y = script.number();
                check_query(grid, {x, y});
                check_cells(grid);
                break;
            }
            default: {
                const int x = script.byte() % columns;
                const int y = script.byte() % rows;
                const int degrees = script.number() % 5274;
                const float fraction = static_cast<float>(script.byte()) / 256.0f;
                const float temp = static_cast<float>((degrees + 5274) % 5274 - 273) + fraction;
                P::cell(grid.sim, x, y).temp = std::min(temp, 5000.0f);
                check_cells(grid);
                break;
            }
        }
    }
    return 0;
}
