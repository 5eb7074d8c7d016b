#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

// Base of weapons and of the projectile movers they fire: who fires, at what, which tags
// lock-on considers, and the spin given to a torque object per shot.
class WeaponBase : public Behaviour {
  public:
    Ref<SceneObject> Owner;   // who fires; handed on to projectiles
    Ref<SceneObject> Target;  // the target handed to a projectile mover
    std::vector<std::string> TargetTag{"Enemy"};
    bool PhysicsProjectile = false;
    Vec3 TorqueSpeedAxis{0};
    Ref<SceneObject> TorqueObject;

    // True if `object` bears one of the tags in TargetTag.
    bool hasTargetTag(const SceneObject& object) const;
};

}  // namespace sb
