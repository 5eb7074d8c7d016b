#pragma once

#include "platform/core/Component.h"

class BikeCamera_QVD1;
class SmoothFollow_QVD1;

// The level's glue for the motorbike camera, on the main camera beside it: the camera runs
// (dashboard, fixed views, the desktop keys) exactly while the player rides the motorbike on
// the ground, the finished bike under control. A transformation or a take-off switches it off,
// and the field of view it widened goes back to what it was. While one of its fixed views is
// shown, the follow camera beside it stands aside; back in view 0 it follows again.
class BikeCameraSwitch : public sb::Behaviour {
  public:
    // Whether the player rides the motorbike on the ground now.
    static bool riding();
    bool ride = false;  // riding() as of the last frame

    void onAfterFrame() override;

  private:
    float fovBefore_ = -1;        // the lens's field of view before the bike camera widened it
    bool followYielded_ = false;  // this switch turned the follow camera off for a fixed view
};
