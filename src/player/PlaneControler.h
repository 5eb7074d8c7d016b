#pragma once

#include "platform/core/Component.h"

// Flies the plane: each frame, while its class-wide flags are set, it moves its own object
// forward and up by fixed steps (per frame, not per second).
class PlaneControler : public sb::Behaviour {
  public:
    static constexpr float kForwardStep = 1.0f;
    static constexpr float kClimbStep = 0.2f;
    static inline bool plane_trans_check = false;
    static inline bool plane_trans_up_check = false;

    void onStart() override;
    void onFrame() override;
};
