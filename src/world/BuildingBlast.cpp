/*
 * A contact passes two filters, the other object's tag and its ContactDamage component, before it
 * reaches Blast(), which can also be called directly as a reflected operation. The blown flag
 * makes the swap happen once, whichever route comes first.
 */
#include "world/BuildingBlast.h"

#include "combat/CombatLinks.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/ContactDamage.h"

using namespace sb;

SB_REFLECT(BuildingBlast, sb::Behaviour) {
    r.field("blast", &BuildingBlast::blast)
        .describe(
            "The building in pieces, put in its place when it is blown up (nothing without it)");
    r.field("projectileTag", &BuildingBlast::projectileTag)
        .describe("Tag of the projectiles that blow the building up");
    r.field("blown", &BuildingBlast::blown).describe("The building has been blown up");
    r.op("Blast", &BuildingBlast::Blast)
        .describe(
            "Hides the building and puts the blast version in its place; does nothing a second "
            "time");
}

void BuildingBlast::onContact(const Contact& contact) {
    // Only the player's own shots count: they carry the weapon package's contact damage. Cars,
    // passers-by and the enemies' rockets leave the building standing.
    const SceneObject* other = contact.other;
    if (!other || other->tag() != projectileTag) return;
    if (!other->component<ContactDamage>()) return;
    Blast();
}

void BuildingBlast::Blast() {
    if (blown) return;
    // Set before anything is hidden or spawned, so a further call arriving during the swap returns
    // at the check above.
    blown = true;
    // The pose is copied first, so the replacement appears where the building stood.
    const Vec3 position = transform().position();
    const Quat rotation = transform().rotation();
    object().setActive(false);
    combatlinks::spawn(world(), blast, position, rotation);
}
