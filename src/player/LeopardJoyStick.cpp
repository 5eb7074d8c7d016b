/*
 * Switches a character between its running and idle clips, with a footstep loop, as its stick is
 * pushed and released. The animation component sits on the object in charac rather than on this
 * one, and is looked up at the start. Subscriptions follow the enabled state, and the soundcheck
 * flag keeps loop starts and stops paired across events.
 */
#include "player/LeopardJoyStick.h"

#include "platform/anim/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/JoystickEvent.h"
#include "platform/packages/joystick/JoystickEvents.h"
#include "player/PlayerLinks.h"
#include "player/RoboTransformControler_QVD1.h"

SB_REFLECT(LeopardJoyStick, sb::Behaviour) {
    r.field("anim", &LeopardJoyStick::anim)
        .describe("The animator of the clip-animated character (plays \"run\" and \"idleffff\")");
    r.field("charac", &LeopardJoyStick::charac)
        .describe("The character that runs while the stick \"player2joystick\" is pushed");
    r.field("footstepsound", &LeopardJoyStick::footstepsound)
        .describe("Footstep loop played while the leopard walks");
    r.field("audio", &LeopardJoyStick::audio).describe("Audio source that plays the footsteps");
    r.field("soundcheck", &LeopardJoyStick::soundcheck)
        .describe("The footstep loop counts as playing");
}

void LeopardJoyStick::onStart() {
    sb::SceneObject* character = charac.get();
    // With no character, or none that carries an Animation, anim becomes null; the handlers then
    // skip the clips but still run the footsteps.
    anim.reset(character ? character->component<sb::Animation>() : nullptr);
    soundcheck = true;
}

void LeopardJoyStick::onEnable() {
    subscribe();
}
void LeopardJoyStick::onDisable() {
    unsubscribe();
}
void LeopardJoyStick::onDestroy() {
    unsubscribe();
}

void LeopardJoyStick::subscribe() {
    if (moveId_ != 0) return;
    auto& events = sb::JoystickEvents::of(world());
    // The handlers capture this, so they must be unsubscribed before the component goes away;
    // onDisable and onDestroy both do that.
    moveId_ = events.onMove([this](const sb::JoystickEvent& e) { HandleMove(e); });
    moveEndId_ = events.onMoveEnd([this](const sb::JoystickEvent& e) { HandleMoveEnd(e); });
}

void LeopardJoyStick::unsubscribe() {
    if (moveId_ == 0 && moveEndId_ == 0) return;
    auto& events = sb::JoystickEvents::of(world());
    events.unsubscribe(moveId_);
    events.unsubscribe(moveEndId_);
    // Zeroed ids let subscribe register afresh when the component is enabled again.
    moveId_ = moveEndId_ = 0;
}

void LeopardJoyStick::HandleMove(const sb::JoystickEvent& move) {
    // In fly mode stick events change neither the clip nor the sound.
    if (move.name != kStick || RoboTransformControler_QVD1::flymode) return;
    // The clip is requested at each move event, whereas the sound starts only if it does not count
    // as playing.
    if (anim) anim->play("run");
    if (!soundcheck) footstepStart();
}

void LeopardJoyStick::HandleMoveEnd(const sb::JoystickEvent& move) {
    if (move.name != kStick || RoboTransformControler_QVD1::flymode) return;
    if (anim) anim->play("idleffff");
    if (soundcheck) footstepStop();
}

void LeopardJoyStick::footstepStart() {
    playerlinks::startLoop(audio, footstepsound);
    // Set here so that further moves of the same push leave the loop alone and the release knows
    // to stop it.
    soundcheck = true;
}

void LeopardJoyStick::footstepStop() {
    playerlinks::stopLoop(audio);
    soundcheck = false;
}
