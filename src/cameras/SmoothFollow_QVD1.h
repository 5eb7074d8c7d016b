#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// The main camera's follow camera: after each frame it trails `target` at `distance` behind
// and `height` above, turning with the target's heading. Whoever owns the current form sets
// the three values; the camera never chooses what to follow.
//
// The player may turn it: a drag that starts on the camera-drag area (the mouse, or the finger
// that pressed it) or the game controller's right stick orbits the camera around the target
// by `dragYaw` and `dragPitch`; after `returnDelay` seconds without either, both ease back to
// 0 and the camera sits where the three values put it. Buildings on a layer of
// `collisionMask` pull the camera in towards the target, so it never ends inside one.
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

    // The player's turn of the camera, degrees: around the target (added to its heading), and
    // up or down from the elevation that distance and height give.
    float dragYaw = 0;
    float dragPitch = 0;
    float dragSpeed = 0.3f;     // degrees per pixel of drag
    float stickSpeed = 120.0f;  // degrees per second at full right-stick deflection
    float minElevation = 2;     // the turned camera's elevation above the target stays in
    float maxElevation = 70;    //   [minElevation, maxElevation] degrees
    float returnDelay = 1.5f;   // seconds without a drag before the camera swings back
    float returnRate = 3;       // share of the turn undone per second while swinging back
    // Layers that block the view, and the radius kept clear around the lens.
    uint32_t collisionMask = 0;
    float collisionRadius = 0.5f;

    void CameraSwitch(sb::SceneObject* setcam, float setdistance, float setheight);
    void player_cams();
    void player_cams1();
    void Truck_Cam_rotation();

    // The player's turn this frame, in degrees (already inverted by the settings when asked).
    struct Turn {
        float yaw = 0;
        float pitch = 0;
        bool held = false;  // a drag or the stick is at work, so the camera does not return
    };
    Turn readTurn();

    void onAfterFrame() override;
    void onDisable() override;

  private:
    int dragFinger_ = kNoFinger;  // the touch that pressed the camera-drag area
    float idle_ = 0;              // seconds since the last drag
    float pulledTo_ = -1;         // distance of a camera pulled in, while it eases back out
    float freeY_ = 0;             // where the height approach stands while pulled in
    static constexpr int kNoFinger = -1000;
};
