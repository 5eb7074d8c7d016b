#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Animator;
}

// Holds a character's run animation in the state chosen in the scene: writes "runspeed" every
// frame from `speed` (2: -1, 1: 1, 0: 0; any other value leaves it as it is).
class animationchecker : public sb::Behaviour {
  public:
    static constexpr const char* kRunSpeed = "runspeed";

    int speed = 0;
    sb::Ref<sb::Animator> anim;  // the own object's, looked up at the first run

    void onStart() override;
    void onFrame() override;
};
