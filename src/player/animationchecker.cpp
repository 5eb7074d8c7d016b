/*
 * Turns the chosen integer into an animator float on each frame, using the animator that onStart
 * looked up. As the value is rewritten every frame, a change to speed shows at the next onFrame.
 */
#include "player/animationchecker.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

SB_REFLECT(animationchecker, sb::Behaviour) {
    r.field("speed", &animationchecker::speed)
        .describe(
            "The run animation to hold: 2 writes \"runspeed\" -1, 1 writes 1, 0 writes 0, anything "
            "else leaves it alone");
    r.field("anim", &animationchecker::anim)
        .describe("The animator whose \"runspeed\" is held each frame");
}

void animationchecker::onStart() {
    anim.reset(object().component<sb::Animator>());
}

void animationchecker::onFrame() {
    float value;
    switch (speed) {
        case 2:
            value = -1.0f;
            break;
        case 1:
            value = 1.0f;
            break;
        case 0:
            value = 0.0f;
            break;
        default:
            // Leaves before the write, so value is not read unset: going from 2 to 3 keeps the -1
            // last written.
            return;
    }
    // A character placed without an animation state machine simply has nothing to hold.
    if (sb::Animator* a = anim.get()) a->setFloat(kRunSpeed, value);
}
