#pragma once

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class AudioClip;
class AudioSource;
class Image;
class Prefab;
}  // namespace sb

// A stand-alone health display with a death effect, driven by its public currentHealth.
class PlayerHealth : public sb::Behaviour {
  public:
    // The bar shows currentHealth against this fixed scale, not maxHealth.
    static constexpr float kBarScale = 100.0f;

    float maxHealth = 100.0f;
    float currentHealth = 0.0f;
    sb::Ref<sb::Image> healthProgress;  // filled image
    sb::Ref<sb::AudioSource> audioSource;
    sb::Asset<sb::AudioClip> deathSound;
    sb::Asset<sb::Prefab> particles;  // death effect
    bool explode = false;             // the death effect has yet to play
    bool playerDead = false;

    void onStart() override;
    void onFrame() override;
};
