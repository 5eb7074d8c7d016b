#pragma once

#include "platform/core/Component.h"

// Flies the robot: each frame, while its class-wide flags are set, it moves its own object
// forward and up by fixed steps (per frame, not per second).
class Roboflycontroler : public sb::Behaviour {
  public:
    static constexpr float kForwardStep = 0.001f;
    static constexpr float kClimbStep = 0.2f;
    static inline bool car_trans_check = false;
    static inline bool car_trans_up_check = false;

    void onStart() override;
    void onFrame() override;
};
