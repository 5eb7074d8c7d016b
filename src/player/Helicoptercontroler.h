#pragma once

#include "platform/core/Component.h"

// Flies the helicopter: each frame, while its class-wide flags are set, it moves its own object
// forward and up by fixed steps (per frame, not per second).
class Helicoptercontroler : public sb::Behaviour {
  public:
    static constexpr float kForwardStep = 0.7f;
    static constexpr float kClimbStep = 0.2f;
    static inline bool heli_trans_check = false;
    static inline bool heli_trans_up_check = false;

    void onStart() override;
    void onFrame() override;
};
