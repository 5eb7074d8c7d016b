#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

class CarController;
class RigidBody;

// The motorbike's gearbox, engine and rider on top of the car controller that moves it: it
// reads the speed, keeps the gear, revolutions and shift (boost) power, detects a crash, and
// hands its inputs (forward and backward throttle, steering, brake, shift) to the car
// controller on its own object each frame.
//
// Automatic gearbox: the gear follows the speed (1..n going forwards, 0 reversing or
// standing). Manual gearbox: gearUp/gearDown step through reverse (gear 0), neutral (gear 0
// with NeutralGear) and 1..n; in a gear the engine pulls up to that gear's top speed, in
// reverse the throttle backs the bike up, in neutral it only revs the engine.
// While shifting with power left the engine pulls harder and the power drains; it recharges
// otherwise (once run dry, after the shift control is let go). A bike leaning over further than
// crashTilt has crashed and takes no throttle until it is upright again.
class MotorbikeController : public Behaviour {
  public:
    // Settings.
    bool automaticGear = true;
    std::vector<Ref<SceneObject>> cameraViews;                 // fixed camera views
    Ref<SceneObject> rider;                                    // the rider's transform
    std::vector<float> gearSpeeds{20, 45, 75, 110, 150, 200};  // top speed (km/h) of each gear
    float idleRPM = 800.0f;
    float maxRPM = 9000.0f;
    float shiftPowerMax = 100.0f;
    float shiftDrain = 40.0f;     // shift power used per second while shifting
    float shiftRecharge = 10.0f;  // regained per second while not shifting
    float shiftBoost = 1.6f;      // engine force factor while shifting with power left
    float crashTilt = 70.0f;      // degrees of lean beyond which the bike counts as crashed

    // Read by the dashboard and camera.
    float speed = 0;      // km/h, never negative
    int currentGear = 0;  // 0: neutral (or reverse when moving backwards), 1..n
    bool NeutralGear = true;
    float motorRPM = 0;
    float shiftPower = 100.0f;
    bool crash = false;

    // Written by the riding controls.
    float accelFwd = 0;   // forward throttle 0..1
    float accelBack = 0;  // backward throttle (brake, reverse) 0..1
    float steer = 0;      // -1..1
    bool brake = false;   // hand brake
    bool shift = false;   // boost

    // Manual gearbox.
    void gearUp();
    void gearDown();

    void onStart() override;
    void onFrame() override;

  private:
    int gearForSpeed(float kmh) const;
    float gearTopSpeed(int gear) const;

    Ref<CarController> car_;
    Ref<RigidBody> body_;
    float baseEngineForce_ = -1;  // the car controller's own settings, before boost and gears
    float baseMaxSpeed_ = -1;
    bool shiftEmpty_ = false;  // ran dry while shifting
};

}  // namespace sb
