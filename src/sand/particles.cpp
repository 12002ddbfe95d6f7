#include "sand/particles.hpp"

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
    materials[M::Wood] = Material{
                        B::Solid,  "wood",    4.0f,   0.0f,    M::Wood,        0.0f,    M::Wood,
                        sf::Color(150, 95, 45, 255),    10, 20.0f};
    materials[M::Fire] = Material{
                        B::Gas,    "fire",    0.003f, 0.0f,    M::Fire,        0.0f,    M::Fire,
                        sf::Color(255, 90, 0, 255),     35, 900.0f};
    materials[M::Smoke] = Material{
                        B::Gas,    "smoke",   0.008f, 0.0f,    M::Smoke,       0.0f,    M::Smoke,
                        sf::Color(100, 100, 100, 255),  10, 20.0f};
    materials[M::Ash] = Material{
                        B::Powder, "ash",     0.08f,  0.0f,    M::Ash,         0.0f,    M::Ash,
                        sf::Color(185, 180, 170, 255),  8, 20.0f};
    materials[M::Oil] = Material{
                        B::Liquid, "oil",     0.05f,  0.0f,    M::Oil,         0.0f,    M::Oil,
                        sf::Color(150, 110, 20, 255),   8, 20.0f};
    materials[M::Methane] = Material{
                        B::Gas,    "methane", 0.02f,  0.0f,    M::Methane,     0.0f,    M::Methane,
                        sf::Color(170, 220, 140, 255),  8, 20.0f};
    materials[M::Gunpowder] = Material{
                        B::Powder, "gunpowder", 1.0f, 0.0f,    M::Gunpowder,   0.0f,    M::Gunpowder,
                        sf::Color(55, 55, 65, 255),     8, 20.0f};
    materials[M::Salt] = Material{
                        B::Powder, "salt",    1.2f,   0.0f,    M::Salt,        0.0f,    M::Salt,
                        sf::Color(255, 235, 200, 255),  6, 20.0f};
    materials[M::SaltWater] = Material{
                        B::Liquid, "salt water", 0.15f, 0.0f, M::SaltWater,   -21.0f,  M::Ice,
                        sf::Color(40, 95, 190, 255),    10, 20.0f};
    materials[M::Acid] = Material{
                        B::Liquid, "acid",    0.12f,  0.0f,    M::Acid,        0.0f,    M::Acid,
                        sf::Color(175, 255, 0, 255),    20, 20.0f};
    materials[M::Dirt] = Material{
                        B::Powder, "dirt",    1.3f,   0.0f,    M::Dirt,        0.0f,    M::Dirt,
                        sf::Color(105, 68, 38, 255),    10, 20.0f};
    materials[M::Mud] = Material{
                        B::Powder, "mud",     1.4f,   0.0f,    M::Mud,         0.0f,    M::Mud,
                        sf::Color(70, 45, 30, 255),     8, 20.0f};
    materials[M::Seed] = Material{
                        B::Powder, "seed",    0.9f,   0.0f,    M::Seed,        0.0f,    M::Seed,
                        sf::Color(220, 200, 120, 255),  10, 20.0f};
    materials[M::Plant] = Material{
                        B::Solid,  "plant",   4.0f,   0.0f,    M::Plant,       0.0f,    M::Plant,
                        sf::Color(40, 170, 40, 255),    15, 20.0f};
    materials[M::Snow] = Material{
                        B::Powder, "snow",    0.09f,  0.0f,    M::Water,       0.0f,    M::Snow,
                        sf::Color(230, 242, 255, 255),  5, -10.0f};
    materials[M::Cloner] = Material{
                        B::Solid,  "cloner",  4.0f,   0.0f,    M::Cloner,      0.0f,    M::Cloner,
                        sf::Color(200, 50, 200, 255),   0, 20.0f};
    materials[M::Drain] = Material{
                        B::Solid,  "drain",   4.0f,   0.0f,    M::Drain,       0.0f,    M::Drain,
                        sf::Color(30, 30, 70, 255),     0, 20.0f};
    // clang-format on

    registered_materials = static_cast<std::size_t>(MaterialID::COUNT);
    register_material_traits();
    register_reactions();
    derive_step_materials();
}

void derive_step_tables() {
    derive_step_materials();
    derive_move_draws();
}

void derive_step_materials() {
    clonable_set = {};
    movable_set = {};
    flame_set = {};
    burning_set = {};
    active_materials.clear();
    wide_by_phase_change = false;
    for (std::size_t m = 0; m < registered_materials; ++m) {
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
            const auto t =
                static_cast<std::size_t>(cell_state_material(static_cast<unsigned>(state)));
            return !cell_state_moved(static_cast<unsigned>(state)) && t < wide_code &&
                   t < registered_materials && material.density > materials.data[t].density;
        };
        for (std::size_t state = 0; state < cell_states; ++state) {
            step.open_states[state] = open(state) ? 1 : 0;
        }
        step.behavior = material.behavior;
        const std::vector<std::uint8_t>& weights = behaviors[material.behavior].movement_weights;
        for (std::size_t move = 0; move < weights.size(); ++move) {
            if (move != 4 && weights[move] != 0) {
                step.weighted |= static_cast<std::uint8_t>(1u << (move < 4 ? move : move - 1));
            }
        }
        step.density = material.density;
        if (!is_wide(id) && (is_wide(material.state_change_high_new) ||
                             is_wide(material.state_change_low_new))) {
            wide_by_phase_change = true;
        }
        reaction_rows.data[m].clear();
        reactive_sets.data[m] = {};
        for (std::size_t row = 0; row < reactions.size(); ++row) {
            if (reactions[row].a == id) {
                reaction_rows.data[m].push_back(static_cast<std::uint8_t>(row));
                reactive_sets.data[m] |= reactions[row].b;
            }
        }
        const MaterialTraits& traits = material_traits.data[m];
        if (id != MaterialID::Air && !traits.clones && !traits.drains) {
            clonable_set |= material_bit(id);
        }
        if (id != MaterialID::Air && material.behavior != BehaviorID::Solid) {
            movable_set |= material_bit(id);
        }
        if (traits.flame) {
            flame_set |= material_bit(id);
        }
        if (traits.burns) {
            burning_set |= material_bit(id);
        }
        step.active = material_traits.data[m].active() || !reaction_rows.data[m].empty();
        if (step.active) {
            active_materials.push_back(id);
        }
    }
    active_slots.data.fill(static_cast<std::uint8_t>(active_materials.size()));
    for (std::size_t slot = 0; slot < active_materials.size(); ++slot) {
        active_slots[active_materials[slot]] = static_cast<std::uint8_t>(slot);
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

const char* material_name(MaterialID material) {
    const auto m = static_cast<std::size_t>(material);
    return m < material_names.size() ? material_names[m] : material_traits[material].name.c_str();
}

std::optional<MaterialID> material_from_name(const std::string& name) {
    for (std::size_t k = 0; k < material_names.size(); ++k) {
        if (name == material_names[k]) {
            return static_cast<MaterialID>(k);
        }
    }
    for (std::size_t k = material_names.size(); k < registered_materials; ++k) {
        if (name == material_traits.data[k].name) {
            return static_cast<MaterialID>(k);
        }
    }
    return std::nullopt;
}

bool state_possible(MaterialID material, std::uint8_t state) {
    const MaterialTraits& traits = material_traits[material];
    switch (traits.state_use) {
        case StateUse::None:
            return state == 0;
        case StateUse::Burning:
            return state <= traits.burn_steps;
        case StateUse::Life:
            return state >= 1 && state <= traits.lifetime;
        case StateUse::Cloned:
            // Nothing yet, or a material a cloner takes.
            return state == 0 || (static_cast<std::size_t>(state - 1) < registered_materials &&
                                  contains(clonable_set, static_cast<MaterialID>(state - 1)));
    }
    return false;
}
