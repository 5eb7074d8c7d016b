#pragma once

#include "platform/packages/weapons/WeaponBase.h"

namespace sb {

// A projectile that flies straight along its forward axis and removes itself when its
// lifetime is over. With a rigid body (and PhysicsProjectile set) it leaves the motion to
// physics and only keeps the lifetime.
class BulletMover : public WeaponBase {
  public:
    float Speed = 80.0f;    // units per second along the forward axis
    float LifeTime = 3.0f;  // seconds of scaled time until the projectile removes itself

    void onStart() override;
    void onFrame() override;
};

}  // namespace sb
