#pragma once

#include "platform/core/Component.h"

// A failure zone: a trigger volume that ends the mission in failure when the player enters it.
class MissionFail_QVD1 : public sb::Behaviour {
  public:
    void onTriggerEnter(sb::Collider& other) override;
};
