/*
 * Steers a missile, speeds it up and moves it. onStart notes the launch time and starting speed
 * that onFrame builds on. A frame turns first and then moves along the new heading, so steering
 * counts at once. With PhysicsProjectile set, rotation and speed_ still change but the position is
 * left alone.
 */
#include "platform/packages/weapons/MissileMover.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void MissileMover::onStart() {
    speed_ = Speed;
    launched_ = world().time().time;
    // A LifeTime of 0 or less schedules no removal.
    if (LifeTime > 0) world().destroy(object(), LifeTime);
}

void MissileMover::onFrame() {
    const float dt = world().time().deltaTime;
    Transform& t = transform();
    SceneObject* target = Target.get();
    if (target && target->activeInTree() && world().time().time - launched_ >= TargetLockDelay) {
        Vec3 to = target->transform().position() - t.position();
        // Too short an offset gives no usable direction to normalize.
        if (math::length(to) > 1e-4f) {
            Quat want = math::lookRotation(glm::normalize(to), t.up());
            Quat have = t.rotation();
            float angle = math::angleBetween(have, want);
            float step = TurnSpeed * dt;
            // At 90 degrees per second and a 0.02 s frame the step is 1.8 degrees: 18 degrees off
            // turns a tenth of the way, and 1.8 or less lands on the target heading.
            t.setRotation(angle <= step || angle <= 0 ? want
                                                      : math::slerp(have, want, step / angle));
        }
    }
    speed_ = math::moveTowards(speed_, SpeedMax, Acceleration * dt);
    if (PhysicsProjectile) return;
    t.setPosition(t.position() + t.forward() * (speed_ * dt));
}

SB_REFLECT(MissileMover, WeaponBase) {
    r.field("Speed", &MissileMover::Speed).describe("Speed at launch, in metres per second");
    r.field("SpeedMax", &MissileMover::SpeedMax).describe("Top speed, in metres per second");
    r.field("Acceleration", &MissileMover::Acceleration)
        .describe("Speeding up, in metres per second squared");
    r.field("TurnSpeed", &MissileMover::TurnSpeed)
        .describe("Degrees per second it turns towards its target");
    r.field("LifeTime", &MissileMover::LifeTime)
        .describe("Seconds (scaled) until the missile removes itself");
    r.field("TargetLockDelay", &MissileMover::TargetLockDelay)
        .describe("Seconds after launch before it starts steering");
}

}  // namespace sb
