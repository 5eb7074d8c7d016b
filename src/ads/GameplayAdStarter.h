#pragma once

#include "platform/core/Component.h"

// The gameplay scene's ad starter: frees the assets nothing uses any more and puts the banner
// up.
class GameplayAdStarter : public sb::Behaviour {
  public:
    void onCreate() override;
};
