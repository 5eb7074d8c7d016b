/*
 * Answers whether an object bears a wanted tag and registers the fields that launchers and
 * projectile movers share, so that derived types can name this one as their reflected base.
 */
#include "platform/packages/weapons/WeaponBase.h"

#include <algorithm>

#include "platform/core/Reflection.h"

namespace sb {

// Compares whole tags exactly, case included; an empty TargetTag matches nothing.
bool WeaponBase::hasTargetTag(const SceneObject& object) const {
    return std::find(TargetTag.begin(), TargetTag.end(), object.tag()) != TargetTag.end();
}

SB_REFLECT(WeaponBase, Behaviour) {
    r.field("Owner", &WeaponBase::Owner)
        .describe("Who fires (set by the launcher on its projectiles)");
    r.field("Target", &WeaponBase::Target).describe("The target handed to a projectile mover");
    r.field("TargetTag", &WeaponBase::TargetTag).describe("Tags of the objects lock-on considers");
    r.field("PhysicsProjectile", &WeaponBase::PhysicsProjectile)
        .describe("The projectile is moved by physics (launched with a force), not by its mover");
    r.field("TorqueSpeedAxis", &WeaponBase::TorqueSpeedAxis)
        .describe("Spin given to TorqueObject per shot (a turning barrel)");
    r.field("TorqueObject", &WeaponBase::TorqueObject).describe("The object spun per shot");
}

}  // namespace sb
