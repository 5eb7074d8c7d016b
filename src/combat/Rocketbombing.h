#pragma once

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "player/NozzleLauncher.h"

namespace sb {
class AudioClip;
class AudioSource;
class Prefab;
}  // namespace sb

// The rocket launcher on a form's "rocketnozzle", fired by the player's rocket button.
class Rocketbombing : public sb::Behaviour, public NozzleLauncher {
  public:
    sb::Asset<sb::Prefab> bullet;          // the rocket (carries a rigid body)
    sb::Ref<sb::SceneObject> muzzlePoint;  // where it leaves and which way it flies
    float speed = 10.0f;                   // launch speed, units per second
    sb::Asset<sb::AudioClip> rocketsound;
    sb::Ref<sb::AudioSource> player;  // plays the launch sound

    void onfirerocket() override;
};
