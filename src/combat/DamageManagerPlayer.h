#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class AudioClip;
class Image;
class Prefab;
}  // namespace sb

// The player's hit points and health bar. When they run out the player object is switched
// off and the mission fails. Every enabling heals the player fully.
class DamageManagerPlayer : public sb::Behaviour {
  public:
    static constexpr int kFullHP = 2000;

    sb::Ref<sb::Image> HealthBar;                    // filled image: hp / HP
    std::vector<sb::Asset<sb::AudioClip>> HitSound;  // one played per damage taken
    sb::Asset<sb::Prefab> Effect;                    // not used by the code
    int HP = kFullHP;
    int hp = 0;
    bool checkonetime = false;  // may still die (once per enabling)

    void ApplyDamage(int damage);
    void Dead();

    void onEnable() override;
    void onStart() override;

  private:
    void showBar();
};
