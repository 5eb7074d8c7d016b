#include "platform/packages/weapons/BulletMover.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void BulletMover::onStart() {
    if (LifeTime > 0) world().destroy(object(), LifeTime);
}

void BulletMover::onFrame() {
    // A physics projectile was pushed by its launcher and flies on its own.
    if (PhysicsProjectile) return;
    Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (Speed * world().time().deltaTime));
}

SB_REFLECT(BulletMover, WeaponBase) {
    r.field("Speed", &BulletMover::Speed)
        .describe("Speed along the forward axis, in metres per second");
    r.field("LifeTime", &BulletMover::LifeTime)
        .describe("Seconds (scaled) until the projectile removes itself");
}

}  // namespace sb
