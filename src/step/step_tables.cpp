/*
 * Works out, ahead of any step, the tables that the classic and natural visits look materials up
 * in. One loop over the catalogue builds a material's classic entry, derives its natural entry
 * from that, then adds the material to the sets and to the list of active ones. The order matters,
 * since each stage reads or marks what the one before it left. Worlds on the built-in catalogue
 * share one set of tables, while another catalogue gets a new set at each call.
 */
#include "step/step_tables.hpp"

#include "step/mechanisms.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>

namespace {

// Leaves `active` at false: add_traits settles it later, in the entry already stored in the table.
StepMaterial step_material(const Catalogue& catalogue, MaterialID id) {
    const Material& material = catalogue.materials.data[static_cast<std::size_t>(id)];
    StepMaterial step;
    if (material.state_change_high_new != id) {
        step.changes_above = material.state_change_high_temp;
    }
    if (material.state_change_low_new != id) {
        step.changes_below = material.state_change_low_temp;
    }
    step.above_into = material.state_change_high_new;
    step.below_into = material.state_change_low_new;
    const auto open = [&](std::size_t state) {
        const auto t = static_cast<std::size_t>(cell_state_material(static_cast<unsigned>(state)));
        // The tests run in this order so that a code past the catalogue's end is closed before its
        // density is looked up. Equal densities stay closed too, so a material never enters a cell
        // of its own kind.
        return !cell_state_moved(static_cast<unsigned>(state)) && t < wide_code &&
               t < catalogue.count && material.density > catalogue.materials.data[t].density;
    };
    for (std::size_t state = 0; state < cell_states; ++state) {
        step.open_states[state] = open(state) ? 1 : 0;
    }
    step.behavior = material.behavior;
    const std::vector<std::uint8_t>& weights =
        catalogue.behaviors.data[static_cast<std::size_t>(material.behavior)].movement_weights;
    for (std::size_t move = 0; move < weights.size(); ++move) {
        if (move != 4 && weights[move] != 0) {
            // Move 4 is staying put and has no bit, so the moves after it shift down by one: move
            // 3 sets bit 3, move 5 sets bit 4 and move 8 sets bit 7.
            step.weighted |= static_cast<std::uint8_t>(1u << (move < 4 ? move : move - 1));
        }
    }
    step.density = material.density;
    return step;
}

// Takes the finished classic entry because an infinite bound there is how it learns that a
// threshold leads nowhere.
NaturalMaterial natural_material(const Catalogue& catalogue, const StepMaterial& step,
                                 MaterialID id) {
    const Material& material = catalogue.materials.data[static_cast<std::size_t>(id)];
    NaturalMaterial natural;
    natural.conducts = tunables.heat_share * material.natural.conducts;
    // Needs a `holds` other than zero.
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
    natural.paint_temp = material.natural.paint_temp.value_or(material.paint_temp);
    // An infinite bound never passes these tests, so only a real threshold moves the paint
    // temperature. With a lower threshold of 100 and a margin of 10, a paint temperature of 90
    // would become 110; one exactly at 100 stays, as the visits change a particle only strictly
    // past its threshold.
    if (natural.paint_temp < natural.changes_below) {
        natural.paint_temp = natural.changes_below + tunables.natural_paint_margin;
    } else if (natural.paint_temp > natural.changes_above) {
        natural.paint_temp = natural.changes_above - tunables.natural_paint_margin;
    }
    // Flow is followed only for a spread above 1, so 0 and 1 mean the same.
    natural.spreads = std::max<std::uint8_t>(material.natural.spreads, 1);
    // The side its behavior weighs more: the row below the particle or the row above.
    const std::vector<std::uint8_t>& weights =
        catalogue.behaviors.data[static_cast<std::size_t>(material.behavior)].movement_weights;
    int up = 0;
    int down = 0;
    for (std::size_t move = 0; move < weights.size() && move < 9; ++move) {
        up += move < 3 ? weights[move] : 0;
        down += move >= 6 ? weights[move] : 0;
    }
    // Weights of 1, 1, 1 above and 2, 2, 2 below sum to 3 and 6, giving +1; equal sums give 0.
    natural.falls = static_cast<std::int8_t>(down > up ? 1 : up > down ? -1 : 0);
    return natural;
}

// The sets and the pass's order, from the material's traits.
void add_traits(const Catalogue& catalogue, MaterialID id, StepTables& tables) {
    const auto m = static_cast<std::size_t>(id);
    const MaterialTraits& traits = catalogue.traits.data[m];
    if (id != MaterialID::Air && !traits.clones && !traits.drains) {
        tables.clonable |= material_bit(id);
    }
    if (id != MaterialID::Air && catalogue.materials.data[m].behavior != BehaviorID::Solid) {
        tables.movable |= material_bit(id);
    }
    if (traits.flame) {
        tables.flame |= material_bit(id);
    }
    if (traits.burns) {
        tables.burning |= material_bit(id);
    }
    tables.burn_state_masks.data[m] = !traits.burns       ? std::uint8_t{0}
                                      : keeps_sap(traits) ? burn_state_mask
                                                          : std::uint8_t{0xff};
    // Active under either rule set: a world keeps its counts whichever it runs under.
    StepMaterial& step = tables.materials.data[m];
    const step::MaterialMechanisms& mechanisms = tables.mechanisms->materials.data[m];
    step.active = traits.active() || !mechanisms.classic_reactions.rows.empty() ||
                  !mechanisms.natural_reactions.rows.empty();
    if (step.active) {
        // Called in rising id order, which is what keeps this list in the catalogue's order.
        tables.active_materials.push_back(id);
    }
}

}  // namespace

StepTables make_step_tables(const Catalogue& catalogue) {
    StepTables tables;
    tables.count = catalogue.count;
    tables.move_draws = make_move_draws(catalogue.behaviors);
    // Has to be set before the loop, where add_traits reads each material's reactions through it.
    tables.mechanisms = step::make_mechanism_table(catalogue);
    tables.air = make_air_table(catalogue);
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        const MaterialID id = static_cast<MaterialID>(m);
        const Material& material = catalogue.materials.data[m];
        tables.materials.data[m] = step_material(catalogue, id);
        tables.natural.data[m] = natural_material(catalogue, tables.materials.data[m], id);
        // A material already wide is left out, since the world's count of wide cells already sends
        // its rows to the wide sweep.
        if (!is_wide(id) &&
            (is_wide(material.state_change_high_new) || is_wide(material.state_change_low_new))) {
            tables.wide_by_phase_change = true;
        }
        add_traits(catalogue, id, tables);
    }
    // Filled only now that the list is complete: with three active materials, they get slots 0 to
    // 2 and the rest get 3. The list's size must fit in a byte.
    tables.active_slots.data.fill(static_cast<std::uint8_t>(tables.active_materials.size()));
    for (std::size_t slot = 0; slot < tables.active_materials.size(); ++slot) {
        tables.active_slots.data[static_cast<std::size_t>(tables.active_materials[slot])] =
            static_cast<std::uint8_t>(slot);
    }
    return tables;
}

std::shared_ptr<const StepTables> step_tables_for(
    const std::shared_ptr<const Catalogue>& catalogue) {
    static const std::shared_ptr<const StepTables> builtin =
        std::make_shared<const StepTables>(make_step_tables(*builtin_catalogue()));
    // Compares pointers, not contents, so an equal copy of the built-in catalogue still gets
    // tables of its own.
    if (catalogue == builtin_catalogue()) {
        return builtin;
    }
    return std::make_shared<const StepTables>(make_step_tables(*catalogue));
}
