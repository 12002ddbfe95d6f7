#pragma once

#include "app/command_line.hpp"
#include "catalogue/catalogue.hpp"
#include "sand/particle_simulation.hpp"
#include "tools/edit.hpp"
#include "tools/stamp.hpp"

#include <cstddef>
#include <string>
#include <vector>

// The --stamp options of --steps: each stamp's file read and checked before any edit is made, and
// the stamps placed among the edits in the order they were given.

struct LoadedStamp {
    Stamp stamp;
    sf::Vector2i at{0, 0};
    std::size_t after_edits = 0;
};

// Why a --stamp cannot be placed: its file cannot be opened (`usage` false), or the stamp does not
// wholly fit in the world (`usage` true, a usage error).
struct StampRefusal {
    std::string message;
    bool usage = false;
};

// Reads every stamp's file, its materials looked up in `catalogue`, and checks that it fits in a
// world of `world_size`. The stamps, in order, or the first refusal in `refusal`.
std::vector<LoadedStamp> load_stamps(const std::vector<StampPlacement>& placements,
                                     sf::Vector2i world_size, const Catalogue& catalogue,
                                     StampRefusal& refusal);

// Makes the edits in order with each stamp placed after the edits it follows.
void apply_edits_and_stamps(ParticleSimulation& sim, const std::vector<Edit>& edits,
                            const std::vector<LoadedStamp>& stamps);
