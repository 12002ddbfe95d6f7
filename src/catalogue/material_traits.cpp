/*
 * Fills the tables of material traits and reactions at run time. Each built-in material first gets
 * a fresh entry holding its description, then the helpers and single assignments add what it does
 * beyond moving and changing phase, and names are filled in last. The reactions are set by a
 * separate function that replaces the whole list. Within a material the order matters, because the
 * fresh entry overwrites whatever was there.
 */
#include "sand/particles.hpp"

#include <utility>

namespace {

using M = MaterialID;

// Returns default traits with only the description set. Assigning the result clears the entry, so
// it has to come before set_burning, set_life or any single field for that material.
MaterialTraits named(const char* description) {
    MaterialTraits traits;
    traits.description = description;
    return traits;
}

// What burns: catches above `ignition` by itself or with `catch_chance` a step from anything
// aflame, burns `steps` steps at `flame` degrees or hotter, ends as `into`.
void set_burning(MaterialTraits& traits, float ignition, float catch_chance, std::uint8_t steps,
                 float flame, M into) {
    // Leaves gives_off and give_off_chance alone, so wood, oil and plant set those themselves
    // after the call.
    traits.state_use = StateUse::Burning;
    traits.burns = true;
    traits.ignition_temp = ignition;
    traits.catch_chance = catch_chance;
    traits.burn_steps = steps;
    traits.flame_temp = flame;
    traits.burns_into = into;
}

// Writes the same state_use field as set_burning, so calling both for one material would keep only
// the later use.
void set_life(MaterialTraits& traits, std::uint8_t steps, M into) {
    traits.state_use = StateUse::Life;
    traits.lifetime = steps;
    traits.ages_into = into;
}

}  // namespace

void register_material_traits() {
    MaterialTraits* t = material_traits.data.data();
    // The enumerator's value is the index, with no bounds check, so each one must lie below the
    // table's size.
    const auto at = [t](M m) -> MaterialTraits& { return t[static_cast<std::size_t>(m)]; };

    at(M::Air) = named("empty space; painting it erases");
    at(M::Rock) = named("solid; melts into lava above 700 degrees");
    at(M::Lava) = named("hot liquid; cools into rock below 699 degrees");
    at(M::Sand) = named("falls and piles; melts into molten glass above 1700 degrees");
    at(M::MoltenGlass) = named("hot liquid; sets into glass below 1499 degrees");
    at(M::Glass) = named("solid; melts above 1500 degrees; acid does not eat it");
    at(M::Water) = named("flows; boils into steam above 100 degrees, freezes into ice below 0");
    at(M::Ice) = named("solid; melts into water above 1 degree");
    at(M::Steam) = named("rises; condenses into water below 0 degrees");

    at(M::Wood) = named(
        "solid; burns when fire touches it or above 300 degrees, "
        "leaving ash and smoke");
    set_burning(at(M::Wood), 300.0f, 0.05f, 100, 600.0f, M::Ash);
    // Gives off fire, not smoke: the smoke in the description comes from that fire, whose own life
    // ends in smoke. At 0.2 a step, a burn of 100 steps succeeds about 20 times.
    at(M::Wood).gives_off = M::Fire;
    at(M::Wood).give_off_chance = 0.2f;

    at(M::Fire) = named(
        "hot and short-lived; sets fire to what burns around it, dies "
        "into smoke; water, salt water and steam put it out");
    // The flame flag is separate from burning: fire lights other materials but is not fuel, so it
    // gets a lifetime in place of set_burning.
    at(M::Fire).flame = true;
    set_life(at(M::Fire), 20, M::Smoke);

    at(M::Smoke) = named("rises, and fades to air after a while");
    set_life(at(M::Smoke), 60, M::Air);

    at(M::Ash) = named("light powder: it floats on water");

    at(M::Oil) = named("flows and floats on water; burns, with smoke");
    set_burning(at(M::Oil), 250.0f, 0.3f, 30, 700.0f, M::Smoke);
    at(M::Oil).gives_off = M::Fire;
    at(M::Oil).give_off_chance = 0.3f;

    at(M::Methane) = named("gas that rises above steam; burns in a flash when fire reaches it");
    // A catch chance of 1 and a single burn step that ends as fire let the flame pass quickly from
    // cell to cell.
    set_burning(at(M::Methane), 600.0f, 1.0f, 1, 900.0f, M::Fire);

    at(M::Gunpowder) = named(
        "powder that burns very fast: a lit trail burns to its "
        "other end");
    set_burning(at(M::Gunpowder), 200.0f, 1.0f, 2, 1200.0f, M::Fire);

    at(M::Salt) = named("dissolves in water, making salt water; melts ice and snow");

    at(M::SaltWater) = named(
        "flows, and sinks below water; boils into steam "
        "above 100 degrees, leaving salt");

    at(M::Acid) = named(
        "eats what it touches and is used up doing it; glass, the "
        "cloner and the drain resist it");

    at(M::Dirt) = named("powder; turns into mud with water; soil for seeds");

    at(M::Mud) = named("wet dirt; dries back into dirt above 100 degrees, giving steam");

    at(M::Seed) = named("on dirt or mud with water near, sprouts into a plant; burns");
    // The seed both burns and sprouts; the sprouting fields below do not overlap those set here.
    set_burning(at(M::Seed), 250.0f, 0.2f, 5, 400.0f, M::Ash);
    at(M::Seed).soil = materials_of(M::Dirt, M::Mud);
    at(M::Seed).water = materials_of(M::Water, M::Mud);
    at(M::Seed).sprouts_into = M::Plant;
    at(M::Seed).sprout_chance = 0.05f;

    at(M::Plant) = named("grows into the water next to it, drinking it; burns");
    set_burning(at(M::Plant), 250.0f, 0.1f, 40, 500.0f, M::Ash);
    at(M::Plant).gives_off = M::Fire;
    at(M::Plant).give_off_chance = 0.1f;

    at(M::Snow) = named("light powder; melts into water above 0 degrees");

    at(M::Cloner) = named(
        "takes the first material that touches it, then fills the "
        "air around it with that material");
    at(M::Cloner).state_use = StateUse::Cloned;
    at(M::Cloner).clones = true;
    at(M::Cloner).clone_chance = 0.2f;

    at(M::Drain) = named("swallows every particle that can move and touches it");
    at(M::Drain).drains = true;
    // Runs last because each assignment from named() replaces a whole entry and would wipe a name
    // set earlier. Entries past the built-in names are not touched.
    for (std::size_t m = 0; m < material_names.size(); ++m) {
        t[m].name = material_names[m];
    }
}

// Assigns the list as a whole, so calling this again adds no duplicates, but it discards reactions
// added before the call. Acid's partners are listed by hand: a new material that acid should eat
// has to be added to `corrodes`.
void register_reactions() {
    // What acid eats.
    const MaterialSet corrodes =
        materials_of(M::Rock, M::Lava, M::Sand, M::Ice, M::Wood, M::Ash, M::Gunpowder, M::Salt,
                     M::Dirt, M::Mud, M::Seed, M::Plant, M::Snow);
    // Only mud and salt water use this limit, so they dry in air from 100 degrees and not at 20.
    const float hot = 100.0f;
    reactions = {
        // a           b touching a                   a becomes     b becomes       chance
        {M::Salt, materials_of(M::Water), M::Air, M::SaltWater, 0.1f},
        {M::Salt, materials_of(M::Ice, M::Snow), M::Salt, M::SaltWater, 0.05f},
        {M::Dirt, materials_of(M::Water), M::Mud, M::Air, 0.1f},
        {M::Mud, materials_of(M::Air), M::Dirt, M::Steam, 0.1f, hot},
        {M::SaltWater, materials_of(M::Air), M::Salt, M::Steam, 0.5f, hot},
        {M::Acid, corrodes, M::Air, M::Air, 0.1f},
        {M::Fire, materials_of(M::Water), M::Air, M::Steam, 0.5f},
        {M::Fire, materials_of(M::SaltWater), M::Air, M::SaltWater, 0.5f},
        {M::Fire, materials_of(M::Steam), M::Air, M::Steam, 0.5f},
        {M::Plant, materials_of(M::Water), M::Plant, M::Plant, 0.02f},
    };
}
