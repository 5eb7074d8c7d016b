#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// Keeps its object facing the player.
class Lookat : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> player;

    void onStart() override;
    void onFrame() override;
};
