#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Animator;
}

// On the animated robot model that stands in for the robot while it turns into a vehicle:
// starts and ends the model's transformation animation through its bool "start".
class Tranformationplayer : public sb::Behaviour {
  public:
    sb::Ref<sb::Animator> anim;  // looked up on the own object at the first run

    void play_transformation();
    void off_transformation();

    void onStart() override;
};
