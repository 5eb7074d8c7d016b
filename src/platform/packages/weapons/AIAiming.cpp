/*
 * Each frame this keeps or picks a target, turns towards it and launches a weapon once aim and
 * timer both allow. Every stage returns early when its condition fails, so the timer restarts only
 * with a target in the aim cone. Holding the target between frames avoids searching the world
 * while it remains valid.
 */
#include "platform/packages/weapons/AIAiming.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/WeaponUser.h"

namespace sb {

// The first launch waits a full interval.
void AIAiming::onStart() {
    nextFire_ = world().time().time + FireInterval;
}

// The search radius shrinks to the nearest match so far, starting at Distance; on a tie the later
// object wins. The object itself and its children are skipped, and no match gives null.
SceneObject* AIAiming::pickTarget() const {
    const Vec3 from = transform().position();
    SceneObject* best = nullptr;
    float bestDist = Distance;
    for (const std::string& tag : TargetTag) {
        for (SceneObject* o : world().findAllWithTag(tag)) {
            if (o == &object() || o->transform().isChildOf(transform())) continue;
            float d = math::length(o->transform().position() - from);
            if (d <= bestDist) {
                bestDist = d;
                best = o;
            }
        }
    }
    return best;
}

void AIAiming::onFrame() {
    SceneObject* t = target_.get();
    // Keep a target while it stays in range and active; otherwise pick the nearest again.
    if (!t || !t->activeInTree() || !hasAnyTag(*t) ||
        math::length(t->transform().position() - transform().position()) > Distance) {
        t = pickTarget();
        target_.reset(t);
    }
    if (!t) return;

    Transform& self = transform();
    Vec3 to = t->transform().position() - self.position();
    float dist = math::length(to);
    // A target at the same position gives no direction to divide out.
    if (dist < 1e-4f) return;
    Vec3 dir = to / dist;
    if (RotateToTarget) {
        Quat want = math::lookRotation(dir);
        Quat have = self.rotation();
        float angle = math::angleBetween(have, want);
        float step = TurnSpeed * world().time().deltaTime;
        // At 90 degrees per second a 0.02 s frame turns 1.8 degrees, a tenth of the way when 18
        // are left. Testing the step first also avoids dividing by a zero angle.
        self.setRotation(angle <= step ? want : math::slerp(have, want, step / angle));
    }
    // Checked after the turn; 0.9 allows about 26 degrees off axis.
    if (glm::dot(self.forward(), dir) < AimDirection) return;
    double now = world().time().time;
    if (now < nextFire_) return;
    // Counted from now, so time spent without a shot never builds up into a burst. A missing
    // weapon user or empty weapon list still uses up the interval.
    nextFire_ = now + FireInterval;
    WeaponUser* user = object().component<WeaponUser>();
    if (!user) return;
    int count = user->weaponCount();
    if (count <= 0) return;
    user->LaunchWeapon(world().random().range(0, count));
}

bool AIAiming::hasAnyTag(const SceneObject& o) const {
    return std::find(TargetTag.begin(), TargetTag.end(), o.tag()) != TargetTag.end();
}

SB_REFLECT(AIAiming, Behaviour) {
    r.field("TargetTag", &AIAiming::TargetTag).describe("Tags of the objects it aims at");
    r.field("Distance", &AIAiming::Distance).describe("How far it looks for targets, in metres");
    r.field("AimDirection", &AIAiming::AimDirection)
        .describe("Smallest cosine between its forward axis and the target at which it fires");
    r.field("TurnSpeed", &AIAiming::TurnSpeed)
        .describe("Degrees per second it turns towards the target");
    r.field("FireInterval", &AIAiming::FireInterval).describe("Seconds between launches");
    r.field("RotateToTarget", &AIAiming::RotateToTarget)
        .describe("Turns its object towards the target (off: aims only with the object's heading)");
}

}  // namespace sb
