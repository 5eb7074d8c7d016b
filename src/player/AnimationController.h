#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Animator;
}

// Two on-screen controls' operations that fire the own animation's triggers "go" and "back".
class AnimationController : public sb::Behaviour {
  public:
    sb::Ref<sb::Animator> animator;  // the own object's, looked up at the first run

    void onStart() override;
    void go();
    void back();

  private:
    void fire(const char* trigger);
};
