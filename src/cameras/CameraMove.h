#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// Turntable camera: circles `vehicleRoot` slowly, faster while one finger drags sideways.
class CameraMove : public sb::Behaviour {
  public:
    float cameraRotateSpeed = 5;
    sb::Ref<sb::SceneObject> vehicleRoot;
    float x = 0;

    void onFrame() override;
};
