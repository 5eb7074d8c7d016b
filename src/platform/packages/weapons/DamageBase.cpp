/*
 * Registers the fields of the shared projectile damage base for reflection, each with a
 * description, so that a derived type such as ContactDamage can name it as its base.
 */
#include "platform/packages/weapons/DamageBase.h"

#include "platform/content/Prefab.h"

namespace sb {

SB_REFLECT(DamageBase, Behaviour) {
    r.field("Effect", &DamageBase::Effect)
        .describe("Effect spawned where the projectile detonates");
    r.field("Owner", &DamageBase::Owner)
        .describe("Who fired the projectile (set by the launcher); it is never hurt by it");
    r.field("Damage", &DamageBase::Damage).describe("Hit points removed per hit");
    r.field("TargetTag", &DamageBase::TargetTag)
        .describe("Tags of the objects the projectile may hurt");
}

}  // namespace sb
