#pragma once

#include "air/air_field.hpp"
#include "air/air_step.hpp"
#include "catalogue/catalogue.hpp"
#include "geometry/cell_mask.hpp"
#include "geometry/grid_geometry.hpp"
#include "platform/values.hpp"
#include "rules/rules.hpp"
#include "sand/particles.hpp"
#include "step/cell_counts.hpp"
#include "step/neighbors.hpp"
#include "step/sleep.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The world draws itself through these (draw_sfml, defined with the picture), and the font is
// the program's: the world's code itself has no use for the window library's windows or fonts.
namespace sf {
class Font;
class RenderTarget;
class RenderWindow;
}  // namespace sf

// The program-wide copy of the overlay font, loaded before main runs: for a plain run a missing
// or unusable font file stops the program there, before any window opens. A run with arguments
// does not touch the font file at all (the font stays empty: see font_usable); its window loads
// the font before it opens. Defined with the program's start-up (app/startup_font.cpp).
extern sf::Font arial;

class GridPicture;
struct StepTables;
namespace step {
struct StepWorld;
}

// The grid of particles: one Particle per cell, stored row by row.
class ParticleSimulation {
public:
    explicit ParticleSimulation(sf::Vector2i size);
    // A new world whose materials are those of `catalogue` rather than the built-in ones.
    ParticleSimulation(sf::Vector2i size, std::shared_ptr<const Catalogue> catalogue);
    // A world restored as it was saved: `cells` holds size.x * size.y cells, row by row, and
    // `step_count` the steps it had run. The moved flags are cleared, as every step begins by
    // clearing them anyway.
    ParticleSimulation(sf::Vector2i size, std::vector<Particle> cells, std::uint64_t step_count,
                       std::shared_ptr<const Catalogue> catalogue = builtin_catalogue());
    // What the world's materials are and do.
    const Catalogue& get_catalogue() const { return *catalogue; }
    const std::shared_ptr<const Catalogue>& get_catalogue_value() const { return catalogue; }

    // Advances the grid by one step under the world's rules, every draw of it from `engine`.
    void update(Mt19937& engine);
    void update() { update(gen); }
    // The temperature a painted particle of `material` starts at under the world's rules.
    float paint_temperature(MaterialID material) const;
    // The rules the world runs under; a new world runs under the classic ones. A world that
    // comes to the classic rules loses what only the natural ones give (a plant's sap, every
    // particle's velocity).
    Rules get_rules() const { return rules; }
    void set_rules(Rules new_rules);
    // The seed of the natural rules' keyed draws (see World::seed); 0 for a new world. The
    // natural step takes every draw from it, the step count and the cell, and none from an
    // engine.
    std::uint64_t get_seed() const { return seed; }
    void set_seed(std::uint64_t new_seed) {
        seed = new_seed;
        natural_state.wake_all();
    }
    // The air over the world: one AirField cell for each block of AirField::span cells.
    const AirField& get_air() const { return air; }
    // Takes `new_air` where it is of the world's size; an air of another size is left unused.
    void set_air(AirField new_air) {
        if (new_air.columns == air.columns && new_air.rows == air.rows) {
            air = std::move(new_air);
        }
    }
    // The air to change in place, for the tools that blow it (see tools/wind_tool.hpp).
    AirField& air_to_change() { return air; }
    // Paints the square of cells around the cell under a pixel position. A material fills only
    // air cells; Air erases whatever the square holds.
    void brush(int brush_size, sf::Vector2i position, MaterialID material);
    // The same square around a cell given directly, for painting without a pointer. The cell lies
    // inside the grid or at most one cell beyond its edges.
    void brush_at_cell(int brush_size, sf::Vector2i cell, MaterialID material);

    // What the tools do to a set of cells (a mask of the world's size), cell after cell in the
    // mask's order, columns outer and rows inner: the order new colours draw from gen in.
    // Paints `material` into the marked cells: into air only, or with `replace` over whatever
    // they hold except that material itself (which keeps its colour). Air erases every cell.
    void paint_cells(const CellMask& cells, MaterialID material, bool replace);
    // Whether paint_cells would change any cell.
    bool paint_changes(const CellMask& cells, MaterialID material, bool replace) const;
    // Adds `degrees` (negative: takes them) to every marked particle's temperature, within
    // -273 to 5000 degrees. Air holds no heat and is left alone.
    void heat_cells(const CellMask& cells, float degrees);
    // Sets alight every marked particle of a material that burns and is not burning yet.
    void ignite_cells(const CellMask& cells);
    // Whether ignite_cells would light anything.
    bool ignite_changes(const CellMask& cells) const;
    // Empties the world in place: every cell air at room temperature, the step count back to 0.
    // Its size and rules stay.
    void clear();
    // The same at the step it is on: the step count stays.
    void empty_cells();

    // Drawing only reads the grid. The frame loop keeps the grid's picture from frame to frame;
    // a caller without one gets the same pixels from a picture made for the one call.
    void draw_sfml(sf::RenderTarget& target, bool use_temp_coloring, GridPicture& picture) const;
    void draw_sfml(sf::RenderTarget& target, bool use_temp_coloring) const;
    void draw_brush_outline_sfml(sf::RenderWindow& window, int brush_size,
                                 sf::Vector2i mouse_pos) const;

    ParticleInformation get_particle_information(sf::Vector2i position) const;
    // The material of the cell that get_particle_information describes for the same position, or
    // nothing where it finds no cell.
    std::optional<MaterialID> material_at(sf::Vector2i position) const;
    std::size_t get_particle_count() const;

    // The world as a whole, for saving it and for taking it back.
    sf::Vector2i get_size() const { return size; }
    const std::vector<Particle>& get_cells() const { return particle_layers; }
    // The steps run since the world was new: every update counts one, up to 2^64 - 1, where the
    // count stays.
    std::uint64_t get_step_count() const { return step_count; }

    // Where the cells lie in the picture.
    const GridGeometry& get_geometry() const { return geometry; }
    // Whether the brush at a picture position covers any cell: where a stroke begins.
    bool brush_reaches(int brush_size, sf::Vector2i position) const {
        const std::optional<CellBlock> block = geometry.brush_block(brush_size, position);
        return block && !block->empty();
    }

private:
    // Tests reach the private grid through this one door.
    friend class ParticleSimulationProbe;

    sf::Vector2i size;
    std::vector<Particle> particle_layers;
    std::shared_ptr<const Catalogue> catalogue;
    // What the step reads of the catalogue, made from it once.
    std::shared_ptr<const StepTables> tables;
    GridGeometry geometry;
    // The geometry's square and gap, 8 and 1 for the default world. Sixteen bits, as a world of one
    // or two cells is drawn 287 units wide.
    std::uint16_t cell_px;
    std::uint16_t gap;
    std::uint64_t step_count = 0;
    Rules rules = Rules::Classic;
    std::uint64_t seed = 0;
    AirField air;
    // The air step's scratch (see AirWork), of the air's size.
    AirWork air_work;
    // Kept by every change the grid makes to itself; a step changes them only where a cell
    // becomes another material.
    mutable CellCounts counts;
    // Which chunks of the natural step sleep: nothing a scene keeps, every chunk awake again after
    // any change from outside the step.
    step::NaturalState natural_state;
    // Scratch of the step's pass of the newer materials (see step::StepWorld::row_order), sized
    // once from the world's tables, so that no step allocates.
    std::vector<int> row_order;

    // A cell's material changes from `before` to `after`.
    void count_change(MaterialID before, MaterialID after) const;
    // Counts the cells afresh where a write from outside has left the counts unknown.
    void count_particles() const;
    // What a step of the world works on, drawing from `engine`.
    step::StepWorld step_world(Mt19937& engine);
    // The air as a natural step of the world sees it, for the step's StepWorld to point to.
    AirState air_state();

    int get_index(sf::Vector2i position) const;
    sf::Vector2i get_coordinate(int index) const;
    Neighbors get_surroundings(sf::Vector2i pos) const;
    void swap(sf::Vector2i a, sf::Vector2i b);

    // One visit, move by move as written, its move drawn through std::discrete_distribution
    // itself from gen, reading the world's catalogue: the reference that the step's own visits
    // are held to. The step does not call it.
    void update_particle(sf::Vector2i coordinate);
    void update_temp(Particle& particle, int coordinate_index, const Neighbors& surroundings);
    void update_material(Particle& particle, int coordinate_index);
    void update_movement(Particle& particle, sf::Vector2i coordinate, int coordinate_index);

    // The cell at `index` becomes a new particle of `material`, coloured `color`, in its first
    // state.
    void become(int index, MaterialID material, sf::Color color);
};
