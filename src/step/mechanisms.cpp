/*
 * Builds, for each material in the catalogue, the parameters that run_mechanisms reads on a
 * particle's turn, filtering the shared reaction list into separate classic and natural lists.
 */
#include "step/mechanisms.hpp"

#include "catalogue/catalogue.hpp"
#include "step/step_tables.hpp"

#include <cstddef>
#include <cstdint>

namespace step {
namespace {

// The reaction rows whose `a` is `material`, in the table's order, under the classic rules
// (`natural` false) or the natural ones.
Reacting reacting_of(const Catalogue& catalogue, MaterialID material, bool natural) {
    Reacting reacting;
    for (std::size_t row = 0; row < catalogue.reactions.size(); ++row) {
        const Reaction& reaction = catalogue.reactions[row];
        // Leaving out the opposite rule set keeps rows meant for both: a Classic-only row is
        // dropped when `natural` is true, and an unrestricted one enters both lists.
        const Rules excluded = natural ? Rules::Classic : Rules::Natural;
        if (reaction.a == material && reaction.only_under != excluded) {
            // Row numbers are kept in a byte, so the table may hold at most 256 rows: row 256
            // would be stored as 0.
            reacting.rows.push_back(static_cast<std::uint8_t>(row));
            reacting.with |= reaction.b;
        }
    }
    return reacting;
}

}  // namespace

std::shared_ptr<const MechanismTable> make_mechanism_table(const Catalogue& catalogue) {
    auto table = std::make_shared<MechanismTable>();
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        const MaterialID id = static_cast<MaterialID>(m);
        const MaterialConduct& conduct = catalogue.traits.data[m];
        // Filled by position, so the order must match the struct's fields; the two Reacting values
        // share a type, and swapping them would still compile.
        table->materials.data[m] =
            MaterialMechanisms{reacting_of(catalogue, id, false),
                               reacting_of(catalogue, id, true),
                               ageing_of(conduct),
                               burning_of(conduct, catalogue.materials.data[m].natural),
                               sprouting_of(conduct),
                               growing_of(conduct),
                               cloning_of(conduct),
                               draining_of(conduct),
                               conducting_of(catalogue, id)};
    }
    return table;
}

}  // namespace step
