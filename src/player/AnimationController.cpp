/*
 * Passes two operations, registered by name, on to the animator of the same object as triggers.
 * Both go through fire(), which looks the animator up again whenever the reference is empty, so
 * they work before onStart() has run.
 */
#include "player/AnimationController.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

SB_REFLECT(AnimationController, sb::Behaviour) {
    r.field("animator", &AnimationController::animator)
        .describe(
            "The animator on this object whose \"go\" and \"back\" triggers the two operations "
            "fire (found at the first run)");
    r.op("go", &AnimationController::go)
        .describe("Fires the animator's \"go\" trigger (an on-screen control)");
    r.op("back", &AnimationController::back)
        .describe("Fires the animator's \"back\" trigger (an on-screen control)");
}

void AnimationController::onStart() {
    // Overwrites whatever the field held before, so an animator set by hand on another object does
    // not outlast the start.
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
