#pragma once

#include "platform/core/Component.h"

// On the main menu: every time it is shown again in a run (not the first time), it frees the
// assets nothing uses any more and requests the main-menu interstitial.
class MainMenuadloader : public sb::Behaviour {
  public:
    static inline bool onetime = true;

    void onEnable() override;
};
