#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

struct OrbitDrag;

// Orbit camera around the player: finger drags on the camera area turn it, with momentum,
// and it can turn on its own.
class ob : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> target;
    bool autoRotateOn = false;
    float autoRotateSpeed = 1;
    float autoRotateValue = 1;
    float distance = 1.5f;
    float xSpeed = 1;
    float ySpeed = 1;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float smoothTime = 2;
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    float velocityX = 0;
    float velocityY = 0;

    static float ClampAngle(float angle, float min, float max);

    void onStart() override;
    void onFrame() override;
    void onAfterFrame() override;

  private:
    OrbitDrag readDrag() const;
};
