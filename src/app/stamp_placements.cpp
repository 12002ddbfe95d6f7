/*
 * Reads and checks all stamps before the world is touched, then merges them with the edits in one
 * pass. The after_edits count of each stamp is the only link between the two lists.
 */
#include "app/stamp_placements.hpp"

#include "persistence/scene_file.hpp"
#include "text/printable.hpp"
#include "tools/apply_edit.hpp"

#include <string>

namespace {

std::string cells_text(sf::Vector2i size) {
    return std::to_string(size.x) + " by " + std::to_string(size.y) + " cells";
}

}  // namespace

std::vector<LoadedStamp> load_stamps(const std::vector<StampPlacement>& placements,
                                     sf::Vector2i world_size, const Catalogue& catalogue,
                                     StampRefusal& refusal) {
    std::vector<LoadedStamp> stamps;
    for (const StampPlacement& placement : placements) {
        SceneLoad load = load_scene_file(placement.file, catalogue);
        if (!load.world) {
            refusal = {
                "siltbox: cannot open stamp " + printable(placement.file) + ": " + load.error,
                false};
            return {};
        }
        LoadedStamp loaded{stamp_of_world(*load.world), placement.at, placement.after_edits};
        if (!stamp_fits(world_size, loaded.stamp, loaded.at)) {
            refusal = {"siltbox: --stamp " + scene_name(placement.file) + " of " +
                           cells_text(loaded.stamp.size) + " at cell " +
                           std::to_string(placement.at.x) + "," + std::to_string(placement.at.y) +
                           " does not wholly fit in the world of " + cells_text(world_size),
                       true};
            return {};
        }
        stamps.push_back(std::move(loaded));
    }
    return stamps;
}

void apply_edits_and_stamps(ParticleSimulation& sim, const std::vector<Edit>& edits,
                            const std::vector<LoadedStamp>& stamps) {
    EditCells cells;
    std::size_t next_stamp = 0;
    // Runs one past the last edit so that stamps given after it are placed too: with two edits, a
    // stamp with after_edits 2 goes in at k = 2.
    for (std::size_t k = 0; k <= edits.size(); ++k) {
        // Relies on after_edits never decreasing along the list; a stamp out of order would hold
        // up itself and those behind it.
        while (next_stamp < stamps.size() && stamps[next_stamp].after_edits == k) {
            place_stamp(sim, stamps[next_stamp].stamp, stamps[next_stamp].at);
            ++next_stamp;
        }
        if (k < edits.size()) {
            make_edit(sim, edits[k], cells);
        }
    }
}
