#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Text;
}

// A level opening that goes straight to play: no held game, no start button. It runs once
// per scene load (its own object ends inactive) and can be cut short by its skip button.
class Start_game : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> dialogmission;
    sb::Ref<sb::SceneObject> animationstopbt;
    sb::Ref<sb::SceneObject> maincam;
    sb::Ref<sb::Text> statementtxt;

    // Run at the first run and bound to the skip button.
    void stopstartanim();

    void onStart() override;
};
