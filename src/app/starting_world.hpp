#pragma once

#include "app/command_line.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"

#include <optional>

// The world a run starts from, the window's and --steps' alike: the loaded scene's when there is
// one, else a new world of --size (64 by 32 without it). --seed then seeds gen, after the scene's
// own engine state, so that it starts the engine afresh. A new world runs under --rules, else
// under natural rules with --play and classic ones without; a scene keeps its own rules unless
// --rules changes them.
ParticleSimulation starting_world(const CommandLine& command, std::optional<World> loaded);

struct Session;
// What the command line says of the window's session: the player's program and its defaults,
// whether this is the plain run (no arguments at all), the pace.
void configure_session(Session& session, const CommandLine& command, bool plain_run);
