#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class MotorbikeController;
}

// A wheel model that spins with the motorbike's speed.
class Transformback_Tire : public sb::Behaviour {
  public:
    sb::Ref<sb::MotorbikeController> bikeScript;

    void onFrame() override;
};
