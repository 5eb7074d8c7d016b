#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
struct JoystickEvent;
class Animation;
class AudioSource;
class AudioClip;
}  // namespace sb

// Plays "run" and "idleffff" on a clip-animated character (`charac`) from the stick named
// "player2joystick", with a looped footstep sound while it runs. Nothing in fly mode.
class LeopardJoyStick : public sb::Behaviour {
  public:
    static constexpr const char* kStick = "player2joystick";

    sb::Ref<sb::Animation> anim;  // the character's, looked up at the first run
    sb::Ref<sb::SceneObject> charac;
    sb::Asset<sb::AudioClip> footstepsound;
    sb::Ref<sb::AudioSource> audio;
    bool soundcheck = false;  // as in JoyStickHandler: true from the first run

    void HandleMove(const sb::JoystickEvent& move);
    void HandleMoveEnd(const sb::JoystickEvent& move);

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void subscribe();
    void unsubscribe();
    void footstepStart();
    void footstepStop();

    uint64_t moveId_ = 0;  // subscriptions to the sticks' events (0: none)
    uint64_t moveEndId_ = 0;
};
