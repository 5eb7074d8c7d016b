#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

class RigidBody;

// A drivable vehicle on the rigid body of its object: raycast wheels with spring suspension,
// engine force, brakes, steering and a handbrake. The component's enabled switch turns the
// whole controller off (the body then rolls freely); `playerControl` decides whether the
// player's controls (on-screen pedals and buttons, keyboard, gamepad) drive it. Without player
// control the inputs stay at rest, so the car coasts to a stop under its rolling resistance.
class CarController : public Behaviour {
  public:
    bool playerControl = true;

    float engineForce = 6000.0f;  // newtons at full throttle
    float brakeForce = 9000.0f;   // newtons at full brake
    float handbrakeForce = 12000.0f;
    float reverseForce = 3000.0f;      // newtons when braking from standstill (reverse gear)
    float maxSpeed = 160.0f;           // km/h the engine stops pushing at
    float maxReverseSpeed = 30.0f;     // km/h
    float maxSteerAngle = 30.0f;       // degrees at full lock
    float steerSpeed = 4.0f;           // how fast the wheels turn to the input, per second
    float rollingResistance = 0.015f;  // fraction of the weight
    float lateralGrip = 8.0f;          // how strongly a tyre resists sliding sideways

    // Wheels, in the car's own space: four by default (front pair steers and drives).
    std::vector<Vec3> wheelPositions{
        {-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    int steeredWheels = 2;  // the first n wheels steer
    float wheelRadius = 0.35f;
    float suspensionRest = 0.4f;        // spring length at rest
    float suspensionStiffness = 30.0f;  // per unit of mass, so heavier cars sit the same
    float suspensionDamping = 4.0f;
    std::vector<Ref<SceneObject>> wheelModels;  // turned and rolled with the wheels (optional)

    // The controls, each in its range: throttle 0..1, brake (and reverse from standstill)
    // 0..1, steering -1 (left) .. 1 (right), handbrake on/off. Code may set them directly; the
    // player's controls set them while playerControl is on.
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    bool handbrakeInput = false;

    void setPlayerControl(bool on);
    bool isPlayerControlled() const { return playerControl; }

    // Bound to on-screen controls: true on press, false on release.
    void pressThrottle(bool down);
    void pressBrake(bool down);
    void pressLeft(bool down);
    void pressRight(bool down);
    void pressHandbrake(bool down);

    // Signed speed along the car's forward axis, km/h (negative in reverse).
    float speedKmh() const;
    int groundedWheels() const { return grounded_; }

    void onStart() override;
    void onDisable() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    void readPlayerInput();
    void clearInputs();
    void placeWheelModels();

    Ref<RigidBody> body_;
    bool padThrottle_ = false, padBrake_ = false, padLeft_ = false, padRight_ = false,
         padHandbrake_ = false;
    float steer_ = 0;  // the wheels' current steering, -1..1
    int grounded_ = 0;
    std::vector<float> compression_;  // last spring compression per wheel
    std::vector<float> spin_;         // rolling angle per wheel, degrees
};

}  // namespace sb
