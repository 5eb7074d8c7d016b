#include "player/AnimationController.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

SB_REFLECT(AnimationController, sb::Behaviour) {
    r.field("animator", &AnimationController::animator);
    r.op("go", &AnimationController::go);
    r.op("back", &AnimationController::back);
}

void AnimationController::onStart() {
    animator.reset(object().component<sb::Animator>());
}

void AnimationController::go() {
    fire("go");
}

void AnimationController::back() {
    fire("back");
}

void AnimationController::fire(const char* trigger) {
    // A press before the first run (or on an object without a state machine) finds the
    // animator itself, or does nothing.
    if (!animator) animator.reset(object().component<sb::Animator>());
    if (sb::Animator* a = animator.get()) a->setTrigger(trigger);
}
