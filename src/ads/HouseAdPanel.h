#pragma once

#include "platform/core/Component.h"

// The house full-screen ad's close button: takes the ad's scene away and puts the banner back.
class HouseAdPanel : public sb::Behaviour {
  public:
    void Close();
};
