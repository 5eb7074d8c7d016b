#pragma once

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class AudioClip;
class AudioSource;
class Prefab;
}  // namespace sb

// A rocket launcher for computer-controlled objects: fires on its own every 5 s, provided the
// game was running at normal speed when it first ran. It never plays the launch sound.
class RocketbombingAI : public sb::Behaviour {
  public:
    static constexpr float kFirePeriod = 5.0f;

    sb::Asset<sb::Prefab> bullet;
    sb::Ref<sb::SceneObject> muzzlePoint;
    float speed = 10.0f;
    sb::Asset<sb::AudioClip> rocketsound;  // kept for content symmetry; never played
    sb::Ref<sb::AudioSource> player;

    void onfirerocket();

    void onStart() override;
};
