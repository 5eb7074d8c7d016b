#pragma once

#include "platform/core/Component.h"

// On a dialog panel: each time the panel is shown it asks the ad layer for a full-screen ad,
// the pause placement or the success/failure placement. Android only, and only while the
// ad layer leaves the placement switched on.
class onenablefailsuccess : public sb::Behaviour {
  public:
    bool isInterstitial = false;  // false: pause placement; true: success and failure

    void onEnable() override;

    // The placement request itself.
    void requestInterstitial();
};
