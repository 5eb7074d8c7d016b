#include "world/BuildingBlast.h"

#include "combat/CombatLinks.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/ContactDamage.h"

using namespace sb;

SB_REFLECT(BuildingBlast, sb::Behaviour) {
    r.field("blast", &BuildingBlast::blast);
    r.field("projectileTag", &BuildingBlast::projectileTag);
    r.field("blown", &BuildingBlast::blown);
    r.op("Blast", &BuildingBlast::Blast);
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
    blown = true;
    const Vec3 position = transform().position();
    const Quat rotation = transform().rotation();
    object().setActive(false);
    combatlinks::spawn(world(), blast, position, rotation);
}
