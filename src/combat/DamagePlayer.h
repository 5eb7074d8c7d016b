#pragma once

#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/weapons/DamageBase.h"

// The damage of a projectile aimed at the player: detonates on contact or after a fuse,
// hurts the player it hits or catches in its blast, pushes rigid bodies away and wrecks the
// traffic-car parts in the blast (they count as car hits).
class DamagePlayer : public sb::DamageBase {
  public:
    // How long the spawned detonation effect stays.
    static constexpr float kEffectLifeTime = 3.0f;
    // Upward modifier of the blast push.
    static constexpr float kUpwardsModifier = 3.0f;

    bool Explosive = false;
    float ExplosionRadius = 20.0f;
    float ExplosionForce = 1000.0f;
    bool HitedActive = true;  // true: on contact; false: after TimeActive
    float TimeActive = 0.0f;
    float timetemp = 0.0f;  // when the fuse started

    // Detonates now: effect, blast (when explosive), removal of the projectile.
    void Active();

    void onStart() override;
    void onFrame() override;
    void onContact(const sb::Contact& contact) override;

  private:
    void blast();
    bool detonated_ = false;
};
