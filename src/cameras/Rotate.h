#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

// Spins its object about Y at 100 degrees per second (showcase models).
class Rotate : public sb::Behaviour {
  public:
    sb::Vec3 angle{0};

    void onStart() override;
    void onFrame() override;
};
