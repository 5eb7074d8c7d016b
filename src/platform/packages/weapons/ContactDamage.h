#pragma once

#include "platform/packages/weapons/DamageBase.h"

namespace sb {

class Collider;
class DamageReceiver;

// Contact damage of a projectile: on its first contact it hurts the damage receiver of the
// object it hit; when explosive, every damage receiver whose colliders lie inside the radius
// (once per collider, so an object with two colliders in the blast is hurt twice) and pushes
// rigid bodies away. Then it spawns Effect and removes its own object. Contacts with the
// owner (and objects below it), with objects tagged "Particle" and with objects of its own
// tag are ignored.
class ContactDamage : public DamageBase {
  public:
    bool Explosive = false;
    float ExplosionRadius = 20.0f;
    float ExplosionForce = 1000.0f;
    float EffectLifeTime = 3.0f;  // seconds until the spawned effect is removed (0: never)

    void onStart() override;
    void onContact(const Contact& contact) override;

    // Detonates now at the projectile's position: blast (when explosive), effect, removal.
    // `direct` is the object hit, if any. Runs at most once.
    void detonate(SceneObject* direct);
    bool detonated() const { return detonated_; }

  private:
    bool detonated_ = false;
};

}  // namespace sb
