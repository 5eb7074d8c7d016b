#pragma once

#include "platform/core/Component.h"

// On a panel: each time the panel is shown, when isInterstitial is set, it requests
// the exit-prompt interstitial.
class onenableexit : public sb::Behaviour {
  public:
    bool isInterstitial = false;

    void onEnable() override;
};
