#pragma once

#include "platform/core/Component.h"

// Flies the motorbike: each frame, while its class-wide flags are set, it moves its own object
// forward and up by fixed steps (per frame, not per second).
class BikeflyContrloler : public sb::Behaviour {
  public:
    static constexpr float kForwardStep = 0.7f;
    static constexpr float kClimbStep = 0.3f;
    static inline bool bike_trans_check = false;
    static inline bool bike_trans_up_check = false;

    void onStart() override;
    void onFrame() override;
};
