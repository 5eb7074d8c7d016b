#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// The main camera's follow camera: after each frame it trails `target` at `distance` behind
// and `height` above, turning with the target's heading. Whoever owns the current form sets
// the three values; the camera never chooses what to follow.
class SmoothFollow_QVD1 : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> target;
    float distance = 5;
    float height = 2;
    float heightDamping = 3;
    float rotationDamping = 50;
    float X = 0;
    sb::Ref<sb::SceneObject> playercam;
    sb::Ref<sb::SceneObject> playercam1;
    sb::Ref<sb::SceneObject> truck_camrotation;

    void CameraSwitch(sb::SceneObject* setcam, float setdistance, float setheight);
    void player_cams();
    void player_cams1();
    void Truck_Cam_rotation();

    void onAfterFrame() override;
};
