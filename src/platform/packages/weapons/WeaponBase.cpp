#include "platform/packages/weapons/WeaponBase.h"

#include <algorithm>

#include "platform/core/Reflection.h"

namespace sb {

bool WeaponBase::hasTargetTag(const SceneObject& object) const {
    return std::find(TargetTag.begin(), TargetTag.end(), object.tag()) != TargetTag.end();
}

SB_REFLECT(WeaponBase, Behaviour) {
    r.field("Owner", &WeaponBase::Owner);
    r.field("Target", &WeaponBase::Target);
    r.field("TargetTag", &WeaponBase::TargetTag);
    r.field("PhysicsProjectile", &WeaponBase::PhysicsProjectile);
    r.field("TorqueSpeedAxis", &WeaponBase::TorqueSpeedAxis);
    r.field("TorqueObject", &WeaponBase::TorqueObject);
}

}  // namespace sb
