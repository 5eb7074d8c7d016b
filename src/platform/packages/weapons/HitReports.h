#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace sb {

// One hurt taken from a projectile: what it hurt and where the projectile went off.
struct ProjectileHit {
    Ref<SceneObject> target;  // the object whose damage receiver took the hit
    Vec3 point{0};
    // The hit took the target's object off the screen (it died, or was blown up by it).
    bool destroyed = false;
};

// The hits of this frame from projectiles that report theirs (ContactDamage::ReportHits),
// for whatever shows them to the player. Emptied when the next frame begins, so a reader in
// the per-frame pass sees the hits of the physics steps just run.
class HitReports : public WorldSystem {
  public:
    static HitReports& of(World& world);

    void add(ProjectileHit hit) { hits_.push_back(std::move(hit)); }
    const std::vector<ProjectileHit>& thisFrame() const { return hits_; }

    void onFrameBegin(World&) override { hits_.clear(); }

  private:
    std::vector<ProjectileHit> hits_;
};

}  // namespace sb
