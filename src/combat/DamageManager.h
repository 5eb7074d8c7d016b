#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/weapons/DamageReceiver.h"

namespace sb {
class AudioClip;
class Prefab;
}  // namespace sb

// Hit points of a destructible target. When they run out the target is destroyed through the
// car-destruction routine and counts as a car hit. Enabling it again heals it to 100.
class DamageManager : public sb::Behaviour, public sb::DamageReceiver {
  public:
    static constexpr int kFullHP = 100;

    std::vector<sb::Asset<sb::AudioClip>> HitSound;  // one played per damage taken
    sb::Asset<sb::Prefab> Effect;                    // not used by the code
    int HP = kFullHP;
    bool checkonetime = false;  // may still die (once per enabling)

    void ApplyDamage(int damage) override;
    void Dead();

    void onEnable() override;
    void onStart() override;
};
