#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

namespace sb {
struct JoystickEvent;
class Animator;
class AudioSource;
class AudioClip;
}  // namespace sb

// Turns the player stick ("playerjoystick") and fly mode into the walking robot's animation
// parameters ("flymode", "horizontal", "vertical") and a looped footstep sound.
class JoyStickHandler : public sb::Behaviour {
  public:
    static constexpr const char* kStick = "playerjoystick";

    sb::Ref<sb::Animator> anim;  // the own object's, looked up at the first run
    sb::Asset<sb::AudioClip> footstepsound;
    sb::Ref<sb::AudioSource> audio;
    // The footstep loop counts as playing. Starts true, so the first walk is silent.
    bool soundcheck = false;

    void HandleMove(const sb::JoystickEvent& move);
    void HandleMoveEnd(const sb::JoystickEvent& move);

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onFrame() override;

  private:
    void subscribe();
    void unsubscribe();
    void footstepStart();
    void footstepStop();

    uint64_t moveId_ = 0;  // subscriptions to the sticks' events (0: none)
    uint64_t moveEndId_ = 0;
};
