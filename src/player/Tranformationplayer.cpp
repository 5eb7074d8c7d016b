/*
 * Switches a model's animation through a single animator bool: onStart looks the animator up, and
 * the two operations, which reflection also exposes by name, set or clear it.
 */
#include "player/Tranformationplayer.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

SB_REFLECT(Tranformationplayer, sb::Behaviour) {
    r.field("anim", &Tranformationplayer::anim)
        .describe(
            "The animator of the stand-in robot model (its bool \"start\" runs the "
            "transformation)");
    r.op("play_transformation", &Tranformationplayer::play_transformation)
        .describe("Starts the stand-in model's transformation animation");
    r.op("off_transformation", &Tranformationplayer::off_transformation)
        .describe("Ends the stand-in model's transformation animation");
}

void Tranformationplayer::onStart() {
    anim.reset(object().component<sb::Animator>());
}

void Tranformationplayer::play_transformation() {
    // With no animator held the request is dropped, not remembered for one that turns up later.
    if (anim) anim->setBool("start", true);
}

void Tranformationplayer::off_transformation() {
    if (anim) anim->setBool("start", false);
}
