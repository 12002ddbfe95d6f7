#include "sand/particles.hpp"

#include "sand/move_draw.hpp"

#include <algorithm>

void register_material_behaviors() {
    //                                         up-left, up, up-right, left, stay, right,
    //                                         down-left, down, down-right
    behaviors[BehaviorID::Solid] = Behavior{"solid", {0, 0, 0, 0, 10, 0, 0, 0, 0}};
    behaviors[BehaviorID::Powder] = Behavior{"powder", {0, 0, 0, 0, 5, 0, 10, 20, 10}};
    behaviors[BehaviorID::Gas] = Behavior{"gas", {20, 30, 20, 10, 5, 10, 0, 0, 0}};
    behaviors[BehaviorID::Liquid] = Behavior{"liquid", {0, 0, 0, 10, 5, 10, 20, 30, 20}};

    derive_move_draws();
}

void register_materials() {
    using M = MaterialID;
    using B = BehaviorID;
    // Thresholds marked "none" hold 0 and the material's own ID, which the phase change ignores.
    // Sand and molten glass are named after their behaviors, "powder" and "liquid", on purpose:
    // that is what the overlay has always shown for them.
    // clang-format off
    //                  behavior   identifier density high:temp  new          low:temp  new
    //                  base colour                      colour offset  paint temperature
    materials[M::Air] = Material{
                        B::Solid,  "air",     0.0f,   0.0f,    M::Air,         0.0f,    M::Air,
                        sf::Color(0, 0, 0, 255),        0, 20.0f};
    materials[M::Rock] = Material{
                        B::Solid,  "rock",    4.0f,   700.0f,  M::Lava,        0.0f,    M::Rock,
                        sf::Color(128, 128, 128, 255),  5, 20.0f};
    materials[M::Lava] = Material{
                        B::Liquid, "lava",    0.3f,   0.0f,    M::Lava,        699.0f,  M::Rock,
                        sf::Color(255, 115, 0, 255),    25, 1500.0f};
    materials[M::Sand] = Material{
                        B::Powder, "powder",  1.1f,   1700.0f, M::MoltenGlass, 0.0f,    M::Sand,
                        sf::Color(255, 255, 0, 255),    25, 20.0f};
    materials[M::MoltenGlass] = Material{
                        B::Liquid, "liquid",  0.2f,   0.0f,    M::MoltenGlass, 1499.0f, M::Glass,
                        sf::Color(255, 188, 79, 255),   20, 1800.0f};
    materials[M::Glass] = Material{
                        B::Solid,  "glass",   4.0f,   1500.0f, M::MoltenGlass, 0.0f,    M::Glass,
                        sf::Color(207, 255, 245, 255),  5, 20.0f};
    materials[M::Water] = Material{
                        B::Liquid, "water",   0.1f,   100.0f,  M::Steam,       0.0f,    M::Ice,
                        sf::Color(0, 128, 255, 255),    15, 20.0f};
    materials[M::Ice] = Material{
                        B::Solid,  "ice",     4.0f,   1.0f,    M::Water,       0.0f,    M::Ice,
                        sf::Color(131, 206, 255, 255),  15, -30.0f};
    materials[M::Steam] = Material{
                        B::Gas,    "steam",   0.01f,  0.0f,    M::Steam,       0.0f,    M::Water,
                        sf::Color(200, 200, 200, 255),  5, 20.0f};
    // clang-format on

    derive_step_materials();
}

void derive_step_tables() {
    derive_step_materials();
    derive_move_draws();
}

void derive_step_materials() {
    for (std::size_t m = 0; m < materials.data.size(); ++m) {
        const Material& material = materials.data[m];
        const MaterialID id = static_cast<MaterialID>(m);
        StepMaterial& step = step_materials.data[m];
        step = StepMaterial{};
        if (material.state_change_high_new != id) {
            step.changes_above = material.state_change_high_temp;
        }
        if (material.state_change_low_new != id) {
            step.changes_below = material.state_change_low_temp;
        }
        const auto open = [&](std::size_t state) {
            const std::size_t t = state & 0xfu;
            const bool moved = (state >> 4) != 0;
            return !moved && t < materials.data.size() &&
                   material.density > materials.data[t].density;
        };
        for (std::size_t a = 0; a < cell_states; ++a) {
            for (std::size_t b = 0; b < cell_states; ++b) {
                step.open_pairs[a + cell_states * b] =
                    static_cast<std::uint8_t>(unsigned{open(a)} | unsigned{open(b)} << 1);
            }
        }
        step.behavior = material.behavior;
    }
}

sf::Color random_color(MaterialID material) {
    const Material& entry = materials[material];
    std::uniform_int_distribution<int> color_dist(-entry.color_offset, entry.color_offset);
    const auto vary = [&](sf::Uint8 channel) {
        return static_cast<sf::Uint8>(std::clamp(channel + color_dist(gen), 0, 255));
    };
    // Separate statements keep the draws in the order red, green, blue.
    const sf::Uint8 r = vary(entry.base_color.r);
    const sf::Uint8 g = vary(entry.base_color.g);
    const sf::Uint8 b = vary(entry.base_color.b);
    return sf::Color(r, g, b, entry.base_color.a);
}
