/*
 * Drives the walking robot's animator and footstep loop from the events of one stick. The handlers
 * are subscribed while the component is enabled, and both consult the controller's static fly mode
 * flag before touching the walk. The soundcheck flag links them: a move starts the loop only when
 * it is false, a release stops it only when it is true.
 */
#include "player/JoyStickHandler.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/JoystickEvent.h"
#include "platform/packages/joystick/JoystickEvents.h"
#include "player/PlayerLinks.h"
#include "player/RoboTransformControler_QVD1.h"

SB_REFLECT(JoyStickHandler, sb::Behaviour) {
    r.field("anim", &JoyStickHandler::anim)
        .describe(
            "The walking robot's animator, whose \"flymode\", \"horizontal\" and \"vertical\" the "
            "stick drives");
    r.field("footstepsound", &JoyStickHandler::footstepsound)
        .describe("Footstep loop played while the robot walks");
    r.field("audio", &JoyStickHandler::audio).describe("Audio source that plays the footsteps");
    r.field("soundcheck", &JoyStickHandler::soundcheck)
        .describe("The footstep loop counts as playing (starts false; the first walk starts it)");
}

void JoyStickHandler::onStart() {
    anim.reset(object().component<sb::Animator>());
    // Overwrites any earlier value. Outside fly mode the first push then skips footstepStart, the
    // release clears the flag, and the second push is the first to start the loop.
    soundcheck = true;
}

void JoyStickHandler::onEnable() {
    subscribe();
}
void JoyStickHandler::onDisable() {
    unsubscribe();
}
void JoyStickHandler::onDestroy() {
    unsubscribe();
}

void JoyStickHandler::subscribe() {
    // A nonzero id means the handlers are already registered; subscribing again would handle each
    // event twice and lose the old ids.
    if (moveId_ != 0) return;
    auto& events = sb::JoystickEvents::of(world());
    moveId_ = events.onMove([this](const sb::JoystickEvent& e) { HandleMove(e); });
    moveEndId_ = events.onMoveEnd([this](const sb::JoystickEvent& e) { HandleMoveEnd(e); });
}

void JoyStickHandler::unsubscribe() {
    // Called on disable and again on destroy. The ids are zeroed below, so the second call does
    // nothing.
    if (moveId_ == 0 && moveEndId_ == 0) return;
    auto& events = sb::JoystickEvents::of(world());
    events.unsubscribe(moveId_);
    events.unsubscribe(moveEndId_);
    moveId_ = moveEndId_ = 0;
}

void JoyStickHandler::onFrame() {
    // Stick events come only when a stick is used, so the flag is passed on each frame to let the
    // animator follow fly mode without input.
    if (anim) anim->setBool("flymode", RoboTransformControler_QVD1::flymode);
}

void JoyStickHandler::HandleMove(const sb::JoystickEvent& move) {
    if (move.name != kStick) return;
    if (RoboTransformControler_QVD1::flymode) {
        if (anim) anim->setBool("flymode", true);
        return;
    }
    if (anim) anim->setBool("flymode", false);
    // However many move events one push sends, the flag lets the loop start once instead of
    // restarting at each.
    if (!soundcheck) footstepStart();
    if (anim) {
        anim->setFloat("horizontal", move.x);
        anim->setFloat("vertical", move.y);
    }
}

void JoyStickHandler::HandleMoveEnd(const sb::JoystickEvent& move) {
    if (move.name != kStick) {
        if (RoboTransformControler_QVD1::flymode && anim) anim->setBool("flymode", true);
        return;
    }
    if (RoboTransformControler_QVD1::flymode) return;
    if (anim) anim->setBool("flymode", false);
    if (soundcheck) footstepStop();
    if (anim) {
        // The parameters take what the end event carries; nothing here sets them to zero.
        anim->setFloat("horizontal", move.x);
        anim->setFloat("vertical", move.y);
    }
}

void JoyStickHandler::footstepStart() {
    playerlinks::startLoop(audio, footstepsound);
    soundcheck = true;
}

void JoyStickHandler::footstepStop() {
    playerlinks::stopLoop(audio);
    soundcheck = false;
}
