#pragma once

#include "app/command_line.hpp"
#include "sand/particle_simulation.hpp"

#include <optional>
#include <vector>

// The runs that need no window and no display. Each returns the program's exit status.

// --steps: opens the scene (or makes a new world), applies every edit in order, runs the steps
// and writes the result to --out or back to the scene.
int run_steps(const CommandLine& command);

// Makes the edits of --steps in order, on cells already checked to lie in the world, as the
// window's tools make theirs: the same edits give the same cells and the same colours.
void apply_edits(ParticleSimulation& sim, const std::vector<Edit>& edits);

// --info: the scene's size, step count and number of cells of each material, one per line.
int run_info(const CommandLine& command);

// --help and --version: the synopsis or the version line on standard output.
int run_help();
int run_version();

// What the command line asks for when that is no window: a usage error (its reason and the
// synopsis on standard error, status 2) or one of the runs above. Its exit status, or nothing
// when the window is to open.
std::optional<int> run_without_window(const ParsedCommandLine& parsed);
