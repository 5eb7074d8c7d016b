#pragma once

#include "platform/core/Component.h"

// On a dialog panel: each time the panel is shown it asks the ad layer for a full-screen ad,
// the pause placement or the success/failure placement.
class onenablefailsuccess : public sb::Behaviour {
  public:
    bool isInterstitial = false;

    void onEnable() override;

    // The placement request itself; routed to the ad layer's entry points.
    void requestInterstitial();
};
