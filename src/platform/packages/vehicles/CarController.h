#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

class RigidBody;

// A drivable vehicle on the rigid body of its object: raycast wheels with spring suspension,
// engine force, brakes, steering and a handbrake, tyre grip against sliding sideways, and the
// heading turned by the steered wheels as a car with that wheelbase turns. The component's
// enabled switch turns the whole controller off (the body then rolls freely); `playerControl`
// decides whether it is driven at all: while on, the player's controls (on-screen pedals and
// buttons, keyboard, gamepad) and the inputs code sets are combined; while off, nothing drives
// it and the handbrake holds it where it stands. The keyboard and the gamepad stand for the
// on-screen pedals and buttons: with `onScreenControls` set they drive only while a finger could
// press one of the buttons below it (shown, not covered by a dialog).
class CarController : public Behaviour {
  public:
    bool playerControl = true;
    Ref<SceneObject> onScreenControls;  // the pedals and buttons the keys stand for (optional)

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
    float suspensionDamping = 8.0f;
    std::vector<Ref<SceneObject>> wheelModels;  // turned and rolled with the wheels (optional)
    uint32_t groundMask = 0xFFFFFFFFu;          // layers the wheels stand on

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

    // The throttle the player's own controls give this frame (0 without player control).
    float playerThrottle() const { return playerThrottle_; }

    // Signed speed along the car's forward axis, km/h (negative in reverse).
    float speedKmh() const;
    int groundedWheels() const { return grounded_; }

    void onStart() override;
    void onDisable() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    void readPlayerInput();
    // Whether a finger could press one of the on-screen controls now (true without them).
    bool controlsReachable() const;
    void placeWheelModels();
    // The nearest ground below a wheel that is not part of this car; false if none in reach.
    bool probe(const Vec3& origin, const Vec3& down, float reach, float& distance,
               Vec3& normal) const;

    Ref<RigidBody> body_;
    bool padThrottle_ = false, padBrake_ = false, padLeft_ = false, padRight_ = false,
         padHandbrake_ = false;
    // The player's controls as read this frame.
    float playerThrottle_ = 0, playerBrake_ = 0, playerSteer_ = 0;
    bool playerHandbrake_ = false;
    float steer_ = 0;  // the wheels' current steering, -1..1
    int grounded_ = 0;
    std::vector<float> compression_;  // last spring compression per wheel
    std::vector<float> spin_;         // rolling angle per wheel, degrees
};

}  // namespace sb
