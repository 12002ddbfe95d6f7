#include "sand/particles.hpp"

#include "random/distributions.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <limits>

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
        if (!is_wide(id) &&
            (is_wide(material.state_change_high_new) || is_wide(material.state_change_low_new))) {
            wide_by_phase_change = true;
        }
        reaction_rows.data[m].clear();
        reactive_sets.data[m] = {};
        natural_reaction_rows.data[m].clear();
        natural_reactive_sets.data[m] = {};
        for (std::size_t row = 0; row < reactions.size(); ++row) {
            const Reaction& reaction = reactions[row];
            if (reaction.a != id) {
                continue;
            }
            if (reaction.only_under != Rules::Natural) {
                reaction_rows.data[m].push_back(static_cast<std::uint8_t>(row));
                reactive_sets.data[m] |= reaction.b;
            }
            if (reaction.only_under != Rules::Classic) {
                natural_reaction_rows.data[m].push_back(static_cast<std::uint8_t>(row));
                natural_reactive_sets.data[m] |= reaction.b;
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
        burn_state_masks.data[m] = !traits.burns       ? std::uint8_t{0}
                                   : keeps_sap(traits) ? burn_state_mask
                                                       : std::uint8_t{0xff};
        // Active under either rule set: a world keeps its counts whichever it runs under.
        step.active = material_traits.data[m].active() || !reaction_rows.data[m].empty() ||
                      !natural_reaction_rows.data[m].empty();
        if (step.active) {
            active_materials.push_back(id);
        }
    }
    active_slots.data.fill(static_cast<std::uint8_t>(active_materials.size()));
    for (std::size_t slot = 0; slot < active_materials.size(); ++slot) {
        active_slots[active_materials[slot]] = static_cast<std::uint8_t>(slot);
    }
    derive_natural_materials();
}

void derive_natural_materials() {
    for (std::size_t m = 0; m < registered_materials; ++m) {
        const Material& material = materials.data[m];
        const StepMaterial& step = step_materials.data[m];
        NaturalMaterial& natural = natural_materials.data[m];
        natural = NaturalMaterial{};
        natural.conducts = tunables.heat_share * material.natural.conducts;
        natural.per_heat = 1.0f / material.natural.holds;
        natural.above_into = material.state_change_high_new;
        natural.below_into = material.state_change_low_new;
        // A threshold that never applies under the classic rules never does under the natural.
        if (step.changes_above != std::numeric_limits<float>::infinity()) {
            natural.changes_above =
                material.natural.above_temp.value_or(material.state_change_high_temp);
        }
        if (step.changes_below != -std::numeric_limits<float>::infinity()) {
            natural.changes_below =
                material.natural.below_temp.value_or(material.state_change_low_temp);
        }
        natural.paint_temp = material.paint_temp;
        if (natural.paint_temp < natural.changes_below) {
            natural.paint_temp = natural.changes_below + tunables.natural_paint_margin;
        } else if (natural.paint_temp > natural.changes_above) {
            natural.paint_temp = natural.changes_above - tunables.natural_paint_margin;
        }
        natural.spreads = std::max<std::uint8_t>(material.natural.spreads, 1);
        // The side its behavior weighs more: the row below the particle or the row above.
        const std::vector<std::uint8_t>& weights = behaviors[material.behavior].movement_weights;
        int up = 0;
        int down = 0;
        for (std::size_t move = 0; move < weights.size() && move < 9; ++move) {
            up += move < 3 ? weights[move] : 0;
            down += move >= 6 ? weights[move] : 0;
        }
        natural.falls = static_cast<std::int8_t>(down > up ? 1 : up > down ? -1 : 0);
    }
}

sf::Color random_color(MaterialID material) {
    const Material& entry = materials[material];
    const auto vary = [&](sf::Uint8 channel) {
        const int offset = uniform_int(gen, -entry.color_offset, entry.color_offset);
        return static_cast<sf::Uint8>(std::clamp(channel + offset, 0, 255));
    };
    // Separate statements keep the draws in the order red, green, blue.
    const sf::Uint8 r = vary(entry.base_color.r);
    const sf::Uint8 g = vary(entry.base_color.g);
    const sf::Uint8 b = vary(entry.base_color.b);
    return sf::Color(r, g, b, entry.base_color.a);
}

const char* material_name(MaterialID material) {
    return material_traits[material].name.c_str();
}

std::optional<MaterialID> material_from_name(const std::string& name) {
    for (std::size_t k = 0; k < registered_materials; ++k) {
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
            // What grows holds sap only while it does not burn.
            return burn_steps_left(traits, state) <= traits.burn_steps &&
                   sap_of(traits, state) <= traits.sap_per_drink &&
                   (burn_steps_left(traits, state) == 0 || sap_of(traits, state) == 0);
        case StateUse::Life:
            return state >= 1 && state <= traits.lifetime;
        case StateUse::Cloned:
            // Nothing yet, or a material a cloner takes.
            return state == 0 || (static_cast<std::size_t>(state - 1) < registered_materials &&
                                  contains(clonable_set, static_cast<MaterialID>(state - 1)));
    }
    return false;
}
