#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {
class Text;
class Image;
class RigidBody;
class MotorbikeController;
class Button;
}  // namespace sb

// The motorbike dashboard's widgets.
struct BikeUIClass {
    sb::Ref<sb::Image> tachometerNeedle;
    sb::Ref<sb::Image> barShiftGUI;
    sb::Ref<sb::Text> speedText;
    sb::Ref<sb::Text> GearText;
};

// Motorbike camera on the main camera: follows the bike (or shows one of the bike's fixed
// views), widens the view with speed, fills the dashboard and passes on-screen riding
// controls to the bike's controller. In follow mode it leaves the camera to the follow camera
// on the same object while that one is on; walls on a layer of `lineOfSightMask` pull the
// camera in, in the follow mode and in the fixed views alike.
class BikeCamera_QVD1 : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> target;
    sb::Ref<sb::SceneObject> BikerMan;
    float smooth = 0.3f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    std::vector<sb::Ref<sb::SceneObject>> cameraSwitchView;
    BikeUIClass BikeUI;
    uint32_t lineOfSightMask = 0;
    float yVelocity = 0;
    float xVelocity = 0;
    int32_t Switch = 0;
    int32_t gearst = 0;
    float thisAngle = -150;
    float restTime = 0;
    sb::Ref<sb::RigidBody> myBody;
    sb::Ref<sb::MotorbikeController> bikeScript;
    int32_t PLValue = 0;
    // The on-screen view button. When set, the desktop keys count only while a finger could
    // press it, so no key works behind the pause or an end dialog.
    sb::Ref<sb::Button> viewButton;

    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);
    void CameraSwitch();
    void RestBike();
    void PoliceLightSwitch();
    void ShowBikeUI();
    float AdjustLineOfSight(const sb::Vec3& target, const sb::Vec3& direction);

    // Dashboard values, as ShowBikeUI and the frame step use them.
    struct GearLabel {
        std::string text;
        sb::Vec4 color;
    };
    static GearLabel gearLabel(bool automaticGear, int gear, float speed, bool neutral);
    static float needleAngle(float revolutions);  // the rev needle's thisAngle
    static float fieldOfView(float speed);

    void onStart() override;
    void onFrame() override;

    // Whether the desktop keys count now.
    bool keysReachable();

  private:
    void takeFromBike();
    bool followCameraOn();
    void placeCamera(float dt);
};
