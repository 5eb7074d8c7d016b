#pragma once

#include "platform/core/Component.h"

// The level-selection screen's ad starter: whenever the screen is shown it sets the time scale
// to 1 and puts the banner up; should the ad layer not exist yet (the game was started on this
// screen), it has the configuration reader make it, once per run.
class LevelSelectionAdStarter : public sb::Behaviour {
  public:
    static inline bool askedReader = false;

    void onEnable() override;
};
