#pragma once

#include "platform/core/Component.h"

// On a panel: each time the panel is shown, when isInterstitial is set, it requests
// the level-selection and main-menu interstitial.
class onenableLSelection : public sb::Behaviour {
  public:
    bool isInterstitial = false;

    void onEnable() override;
};
