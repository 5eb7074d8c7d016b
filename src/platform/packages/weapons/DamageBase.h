#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {

class Prefab;

// Base of the damage components that projectiles carry.
class DamageBase : public Behaviour {
  public:
    Asset<Prefab> Effect;    // spawned where the projectile detonates
    Ref<SceneObject> Owner;  // who fired it (set by the launcher)
    int Damage = 20;         // hit points removed per hit
    std::vector<std::string> TargetTag{"Enemy"};
};

}  // namespace sb
