#pragma once

#include "catalogue/catalogue.hpp"
#include "geometry/cell_mask.hpp"
#include "geometry/grid_geometry.hpp"
#include "platform/values.hpp"
#include "rules/rules.hpp"
#include "sand/particles.hpp"
#include "step/neighbors.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
// The cells around a visit, as a sweep along a row keeps them (see sweep_inside).
struct SweepBlock;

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

    // Advances the grid by one step under the world's rules.
    void update() {
        if (rules == Rules::Natural) {
            update_natural();
        } else {
            update_classic();
        }
    }
    // The same step, drawing its randomness from `engine` instead of gen.
    void update(Mt19937& engine);
    // One step under the classic rules: bottom row first, each row left to right.
    void update_classic();
    // One step under the natural rules. It begins with no pass marks (see
    // update_specials_natural).
    void update_natural();
    // The temperature a painted particle of `material` starts at under the world's rules.
    float paint_temperature(MaterialID material) const;
    // The rules the world runs under; a new world runs under the classic ones. A world that
    // comes to the classic rules loses what only the natural ones give (a plant's sap).
    Rules get_rules() const { return rules; }
    void set_rules(Rules new_rules);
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
    GridGeometry geometry;
    // The geometry's square and gap, 8 and 1 for the default world. Sixteen bits, as a world of one
    // or two cells is drawn 287 units wide.
    std::uint16_t cell_px;
    std::uint16_t gap;
    std::uint64_t step_count = 0;
    Rules rules = Rules::Classic;
    // How many cells hold anything but air. Every change the grid makes to itself keeps it; a
    // step changes it only where a cell becomes another material, so no frame has to count every
    // cell. Only a write from outside (a test's, through the probe) leaves it to be counted again.
    mutable std::size_t particle_count = 0;
    // How many of them do anything besides moving and changing phase (see update_specials),
    // kept the same way: a world without any skips that pass.
    mutable std::size_t active_count = 0;
    // How many of them are of a wide material (see is_wide), kept the same way: a world without
    // any sweeps its rows without asking.
    mutable std::size_t wide_count = 0;
    mutable bool particle_count_known = false;
    // A cell's material changes from `before` to `after`.
    void count_change(MaterialID before, MaterialID after) const {
        particle_count += static_cast<std::size_t>(after != MaterialID::Air);
        particle_count -= static_cast<std::size_t>(before != MaterialID::Air);
        active_count += static_cast<std::size_t>(step_materials[after].active);
        active_count -= static_cast<std::size_t>(step_materials[before].active);
        wide_count += static_cast<std::size_t>(is_wide(after));
        wide_count -= static_cast<std::size_t>(is_wide(before));
    }
    // Counts both afresh where a write from outside has left them unknown.
    void count_particles() const;
    // Where update_specials sorts a row's particles by material: a run of size.x places for each
    // material. Scratch, kept so that no step allocates.
    std::vector<int> special_order;

    int get_index(sf::Vector2i position) const;
    sf::Vector2i get_coordinate(int index) const;
    Neighbors get_surroundings(sf::Vector2i pos) const;
    void swap(sf::Vector2i a, sf::Vector2i b);

    // One visit, move by move as written, its move drawn through std::discrete_distribution
    // itself: the reference that the step's own visits are held to. The step does not call it.
    void update_particle(sf::Vector2i coordinate);
    void update_temp(Particle& particle, int coordinate_index, const Neighbors& surroundings);
    void update_material(Particle& particle, int coordinate_index);
    void update_movement(Particle& particle, sf::Vector2i coordinate, int coordinate_index);

    // The step's visit of a cell on the grid's edge: update_particle's, with the move drawn from
    // the tables of move_draws, which takes the same words from gen without touching the heap.
    void visit_edge(sf::Vector2i coordinate);
    // Air test, copy, heat exchange and phase change, as every visit begins. False for air, which
    // a visit leaves alone.
    bool begin_visit(sf::Vector2i coordinate, int coordinate_index, Particle& particle);
    void move_by_table(const Particle& particle, sf::Vector2i coordinate, int coordinate_index);
    // What the particles of row y do besides moving and changing phase, as their traits and the
    // reaction table say: react, age, burn, sprout, clone, drain. Runs before the row's visits,
    // for the materials that do any of it (never the classic ones), one material after another
    // in the catalogue's order and each material's particles left to right, as the row held them
    // when the pass began. A particle that the pass makes or changes acts at its next step.
    // Under the natural rules, update_specials_natural instead.
    void update_specials(int y);
    // The natural rules' pass of row y: as update_specials, but each particle acts once a step
    // wherever it moves, what the pass changes anywhere acts only from the next step and counts
    // as what it was until then (see PassMark), a row is visited left to right in even steps and
    // right to left in odd ones, and plants grow (see Mechanisms). update_natural clears the
    // marks as it begins.
    void update_specials_natural(int y);
    // The same pass, material by material over the row as written: the reference for
    // update_specials, which sorts the row once instead. The step does not call it.
    void update_specials_plain(int y);
    // The particle at `coordinate`, if it still holds `material`, does what update_specials says;
    // Natural: what update_specials_natural says, if it has not acted or been changed yet.
    template <bool Natural = false>
    void update_special_at(sf::Vector2i coordinate, MaterialID material);
    // `surroundings` gives the neighbours' places in storage (see InsideRing and ListedRing).
    template <bool Natural, class Ring>
    void update_special(int coordinate_index, const Ring& surroundings);
    // The cell at `index` becomes a new particle of `material`, coloured `color`, in its first
    // state.
    void become(int index, MaterialID material, sf::Color color);

    // Visits row y's cells away from the edges, left to right, as update_particle would: every
    // neighbour lies at a fixed distance in storage, so no visit checks bounds.
    // Wide: the row may hold a material past the codes of the block (see is_wide).
    template <bool Wide>
    void sweep_inside(int y);
    void sweep_inside_wide(int y);
#if defined(__SSE2__)
    // One visit of sweep_inside, with the block of cells around it that the sweep keeps.
    template <bool Wide>
    void visit_inside(Particle* cell, std::ptrdiff_t width, SweepBlock& block);
#endif
    // The natural step's sweep of row y, right to left when `leftward`, else left to right.
    void sweep_natural(int y, bool leftward);
    // Its visit of cell (x, y): heat, phase change and move under the natural rules. Inside: the
    // cell lies away from the grid's edges, so that no neighbour is checked against them.
    using NeighborSteps = std::array<int, 9>;
    template <bool Inside>
    void visit_natural(int x, int y, const NeighborSteps& steps);
    // The inside of row y in a world without wide materials, its neighbours carried along the
    // row in a SweepBlock.
    void sweep_natural_block(int y, bool leftward, const NeighborSteps& steps);
    // The visit of `cell`, at (x, y), as visit_natural<true> makes it, with the block around it.
    // False when it has made a wide material, which the block has no code for.
    bool visit_natural_block(Particle* cell, int x, int y, SweepBlock& block,
                             const NeighborSteps& steps);
    // The cell becomes what its natural thresholds make of its temperature.
    void natural_phase_change(Particle& cell);
    // Exchanges two cells and marks both moved, as swap does; with from equal to to the particle
    // stays, and its cell is left exactly as it was.
    void move_particle(Particle* from, Particle* to);
};
