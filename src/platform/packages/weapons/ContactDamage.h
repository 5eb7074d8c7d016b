#pragma once

#include "platform/packages/weapons/DamageBase.h"

namespace sb {

class Collider;

// Contact damage of a projectile: on its first contact (or trigger entry, for a projectile
// whose collider is a trigger) it hurts the damage receiver of the object it hit; when
// explosive, also every damage receiver whose colliders lie inside the radius (once per
// collider, so an object with two colliders in the blast is hurt twice) and pushes the rigid
// bodies there away. Then it spawns Effect and removes its own object. Contacts with the
// owner (and objects below it), with objects tagged "Particle" and, for a tagged projectile,
// with objects of its own tag are ignored; the owner's colliders and the projectile's are
// told to pass through each other. With ReportHits, every hurt it deals is reported to the
// world's HitReports (the player's projectiles, so the HUD can show that a shot landed).
class ContactDamage : public DamageBase {
  public:
    bool Explosive = false;
    float ExplosionRadius = 20.0f;
    float ExplosionForce = 1000.0f;
    float EffectLifeTime = 3.0f;  // seconds until the spawned effect is removed (0: never)
    bool ReportHits = false;

    void onStart() override;
    void onContact(const Contact& contact) override;
    void onTriggerEnter(Collider& other) override;

    // Detonates now at the projectile's position: direct damage to `direct` (if any), the
    // blast when explosive, the effect, removal. Runs at most once.
    void detonate(SceneObject* direct);
    bool detonated() const { return detonated_; }
    // Whether a touch of `other` sets the projectile off.
    bool reactsTo(const SceneObject& other) const;

  private:
    void hurt(SceneObject& target, const Vec3& centre);

    bool detonated_ = false;
};

}  // namespace sb
