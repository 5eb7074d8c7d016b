#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

// Flashing lights on a vehicle: while active, the red and blue light objects take turns
// every `interval` seconds; while inactive both are off.
class PoliceLights : public Behaviour {
  public:
    bool active = false;
    Ref<SceneObject> redLight;
    Ref<SceneObject> blueLight;
    float interval = 0.25f;

    void onFrame() override;

  private:
    double phaseStart_ = 0;
    bool wasActive_ = false;
};

}  // namespace sb
