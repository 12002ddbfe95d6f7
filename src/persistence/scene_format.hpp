#pragma once

#include "catalogue/catalogue.hpp"
#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "sand/world.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a .silt scene and back: docs/scene-format.md is the format's definition, and this
// file follows it field by field.

// The same world always gives the same bytes. Its material table names the materials of
// `catalogue`, the one the world steps under.
std::vector<std::uint8_t> encode_scene(const World& world,
                                       const Catalogue& catalogue = *builtin_catalogue());

// The eight bytes every scene file opens with.
std::string_view scene_signature();

// A decoded world, or the reason why the bytes are not a scene this program can open. Nothing is
// allocated for the cells before the header has passed every check.
struct DecodedScene {
    std::optional<World> world;
    std::string error;  // set exactly when world is not
};
// The names of the file's material table are looked up in `catalogue`, the one the world is to
// step under, and every cell is checked against it.
DecodedScene decode_scene(const std::uint8_t* data, std::size_t size,
                          const Catalogue& catalogue = *builtin_catalogue());
inline DecodedScene decode_scene(const std::vector<std::uint8_t>& bytes,
                                 const Catalogue& catalogue = *builtin_catalogue()) {
    return decode_scene(bytes.data(), bytes.size(), catalogue);
}

// The temperatures a scene may hold for a material: the step's clamp of -273 to 5000, widened by
// the 5 degrees of each phase change that can follow before the next heat exchange clamps again.
struct TemperatureRange {
    float lowest;
    float highest;
};
TemperatureRange allowed_temperatures(MaterialID material,
                                      const Catalogue& catalogue = *builtin_catalogue());
