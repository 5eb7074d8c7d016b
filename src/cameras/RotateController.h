#pragma once

#include "platform/core/Component.h"

struct OrbitDrag;

// Drag rotator: like the orbit camera, but around its own object, without auto-rotation.
class RotateController : public sb::Behaviour {
  public:
    float distance = 1.5f;
    float xSpeed = 1;
    float ySpeed = 1;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float smoothTime = 1;
    float velocityX = 0;
    float velocityY = 0;
    float rotationYAxis = 0;
    float rotationXAxis = 0;

    static float ClampAngle(float angle, float min, float max);

    void onFrame() override;

  private:
    OrbitDrag readDrag() const;
};
