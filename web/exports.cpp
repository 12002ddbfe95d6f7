// The page's program: the world of the page (src/web/web_world.hpp) behind a C interface that
// the page's script calls (web/siltbox.js). Numbers go in and out as plain integers; texts and
// bytes stay in this module's memory, where the script reads them, until the next call that
// makes new ones.

#include "picture/cell_colors.hpp"
#include "sand/particles.hpp"
#include "tools/edit.hpp"
#include "tunables/tunables.hpp"
#include "web/web_world.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {

WebWorld& page_world() {
    static WebWorld world;
    return world;
}

// The last message (a refusal, what undo did) and the last saved scene.
std::string message;
std::vector<std::uint8_t> saved;
// The texels of the last picture, one for each cell, row by row.
std::vector<std::uint32_t> texels;

std::optional<MaterialID> material_of(int number) {
    const Catalogue& catalogue = page_world().world().get_catalogue();
    if (number < 0 || static_cast<std::size_t>(number) >= catalogue.count) {
        return std::nullopt;
    }
    return static_cast<MaterialID>(number);
}

// The preview of a shape under way, drawn over the cells it covers halfway to white.
void tint_preview(const CellMask& preview, int columns) {
    preview.for_each([&](sf::Vector2i cell) {
        std::uint32_t& texel = texels[static_cast<std::size_t>(cell.y) * columns + cell.x];
        const std::uint32_t alpha = texel & 0xff000000u;
        texel = alpha | ((texel & 0x00fefefeu) >> 1) + 0x007f7f7fu;
    });
}

}  // namespace

extern "C" {

// A new world, as --size COLUMNSxROWS --rules (0 classic, 1 natural) --seed SEED start one; 0
// when the size or the rules are not ones the command line takes, and nothing changes.
int silt_new_world(int columns, int rows, int rules, std::uint32_t seed) {
    if (columns < 1 || rows < 1 || columns > tunables.largest_columns ||
        rows > tunables.largest_rows || rules < 0 || rules > 1) {
        return 0;
    }
    page_world().new_world({columns, rows}, rules == 0 ? Rules::Classic : Rules::Natural, seed);
    return 1;
}

int silt_columns() {
    return page_world().world().get_size().x;
}
int silt_rows() {
    return page_world().world().get_size().y;
}
int silt_rules() {
    return page_world().world().get_rules() == Rules::Classic ? 0 : 1;
}
double silt_step_count() {
    return static_cast<double>(page_world().world().get_step_count());
}

// Opens the scene of `size` bytes at `bytes`: 1, or 0 with the reason in silt_message.
int silt_open(const std::uint8_t* bytes, int size) {
    message = page_world().open(bytes, static_cast<std::size_t>(size));
    return message.empty() ? 1 : 0;
}

// Makes the world's scene file; its bytes are at silt_saved, silt_saved_size of them.
void silt_save() {
    saved = page_world().save();
}
const std::uint8_t* silt_saved() {
    return saved.data();
}
int silt_saved_size() {
    return static_cast<int>(saved.size());
}

const char* silt_message() {
    return message.c_str();
}

void silt_step(int steps) {
    if (steps > 0) {
        page_world().step(static_cast<std::uint32_t>(steps));
    }
}

// An edit of the command line: `cells` 0 --paint (the brush of `size` at x0, y0), 1 --line, 2
// --rect, 3 --fill. 0 when the material or a cell is not in the world, and nothing changes.
int silt_edit(int cells, int material, int x0, int y0, int x1, int y1, int size) {
    const std::optional<MaterialID> chosen = material_of(material);
    if (!chosen || cells < 0 || cells > 3 || size < 1) {
        return 0;
    }
    Edit edit = Edit::paint(*chosen, false);
    edit.brush.size = cells == 0 || cells == 1 ? size : 1;
    edit = edit.over(static_cast<Edit::Cells>(cells), {x0, y0}, {x1, y1});
    return page_world().edit(edit) ? 1 : 0;
}

// The catalogue: how many materials, and each one's name, group and colour (0xRRGGBBAA).
int silt_material_count() {
    return static_cast<int>(page_world().world().get_catalogue().count);
}
const char* silt_material_name(int material) {
    const std::optional<MaterialID> chosen = material_of(material);
    return chosen ? page_world().world().get_catalogue().name(*chosen) : "";
}
int silt_material_group(int material) {
    const std::optional<MaterialID> chosen = material_of(material);
    return chosen ? static_cast<int>(page_world().world().get_catalogue().traits_of(*chosen).group)
                  : -1;
}
std::uint32_t silt_material_color(int material) {
    const std::optional<MaterialID> chosen = material_of(material);
    return chosen ? page_world().world().get_catalogue().material(*chosen).base_color.toInteger()
                  : 0;
}

// The player's tools: a material, or a cell tool (0 heat, 1 cool, 2 ignite); the brush (shape 0
// square, 1 round); whether paint replaces what is there.
void silt_choose_material(int material) {
    const std::optional<MaterialID> chosen = material_of(material);
    if (chosen) {
        page_world().choose_material(*chosen);
    }
}
void silt_choose_cell_tool(int tool) {
    if (tool >= 0 && tool <= 2) {
        page_world().choose_cell_tool(cell_tools[tool]);
    }
}
void silt_set_brush(int shape, int size) {
    page_world().set_brush(shape == 1 ? BrushShape::Round : BrushShape::Square, size);
}
void silt_set_replace(int on) {
    page_world().set_replace(on != 0);
}

// The pointer over a cell: press (with Shift, Ctrl, or the erasing button), move, release.
void silt_press(int x, int y, int shift, int ctrl, int erase) {
    page_world().press({x, y}, {shift != 0, ctrl != 0, erase != 0});
}
void silt_move(int x, int y) {
    page_world().move({x, y});
}
void silt_release(int x, int y) {
    page_world().release({x, y});
}

// Undo and redo: what they did, or why not, in silt_message.
void silt_undo() {
    message = page_world().undo();
}
void silt_redo() {
    message = page_world().redo();
}

// The cells' colours, one texel (red, green, blue, alpha bytes) for each, row by row: the
// particles' own colours, or with `heat` the thermal scale of the heat view; a shape under way
// shows over them.
const std::uint32_t* silt_texels(int heat) {
    const ParticleSimulation& sim = page_world().world();
    const std::vector<Particle>& cells = sim.get_cells();
    texels.resize(cells.size());
    cell_texels(cells.data(), cells.size(), heat ? CellColoring::Thermal : CellColoring::Standard,
                texels.data());
    tint_preview(page_world().shape_preview(), sim.get_size().x);
    return texels.data();
}

// The cell at (x, y): its material's number, or -1 off the world; and its temperature.
int silt_cell_material(int x, int y) {
    const ParticleSimulation& sim = page_world().world();
    if (!sim.get_geometry().contains({x, y})) {
        return -1;
    }
    return static_cast<int>(
        sim.get_cells()[static_cast<std::size_t>(y) * sim.get_size().x + x].material);
}
double silt_cell_temperature(int x, int y) {
    const ParticleSimulation& sim = page_world().world();
    if (!sim.get_geometry().contains({x, y})) {
        return 0.0;
    }
    return sim.get_cells()[static_cast<std::size_t>(y) * sim.get_size().x + x].temp;
}

}  // extern "C"
