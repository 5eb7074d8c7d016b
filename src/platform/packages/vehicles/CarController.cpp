/*
 * Drives a car as one rigid body held up by a ray per wheel. It runs on two clocks: onFrame()
 * gathers the player's input and turns the wheel models, while onPhysicsStep() turns input into
 * forces and an angular velocity. The physics step merges that input with the values set from
 * code, finds the ground through probe(), and then works out suspension, drive, braking, side grip
 * and steering in that order. It leaves steer_ and spin_ behind for placeWheelModels(), and
 * compression_ for its own next step.
 */
#include "platform/packages/vehicles/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace sb {

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr float kG = 9.81f;

// A force opposing the velocity `v` (along one axis) of at most `force`, and never more than
// stops the motion within one step: brakes hold, they do not push backwards.
float opposing(float v, float force, float mass, float dt) {
    // With no speed there is no direction to oppose, and copysign would still pick one.
    if (v == 0 || force <= 0) return 0;
    // The force that brings v to zero in exactly one step: 0.1 m/s at 1000 kg and 0.02 s gives
    // 5000 N, so a brake of 8000 N is cut to 5000.
    float stop = std::fabs(v) * mass / dt;
    return -std::copysign(std::min(force, stop), v);
}

}  // namespace

// Taking control away also lets go of the pads, so a pedal held at that moment is not still down
// when control comes back.
void CarController::setPlayerControl(bool on) {
    playerControl = on;
    if (!on) padThrottle_ = padBrake_ = padLeft_ = padRight_ = padHandbrake_ = false;
}

// Like the other press methods this only stores the state, which lasts until the call with false;
// readPlayerInput() picks it up on the next frame.
void CarController::pressThrottle(bool down) {
    padThrottle_ = down;
}
void CarController::pressBrake(bool down) {
    padBrake_ = down;
}
void CarController::pressLeft(bool down) {
    padLeft_ = down;
}
void CarController::pressRight(bool down) {
    padRight_ = down;
}
void CarController::pressHandbrake(bool down) {
    padHandbrake_ = down;
}

// Signed speed along the car's nose: negative in reverse, and sliding sideways adds nothing. 10
// m/s forward reads as 36.
float CarController::speedKmh() const {
    RigidBody* b = body_.get();
    if (!b) return 0;
    return glm::dot(b->velocity(), transform().forward()) * kMsToKmh;
}

void CarController::onStart() {
    body_.reset(component<RigidBody>());
    compression_.assign(wheelPositions.size(), 0.0f);
    spin_.assign(wheelPositions.size(), 0.0f);
}

// The player's values are refreshed only from onFrame(), so they are dropped here rather than left
// at their last reading. Inputs set from code are kept.
void CarController::onDisable() {
    playerThrottle_ = playerBrake_ = playerSteer_ = 0;
    playerHandbrake_ = false;
    grounded_ = 0;
}

// One reachable button is enough. With no controls object assigned there is nothing to cover, so
// the keys count; an object without any buttons below it gives false.
bool CarController::controlsReachable() const {
    SceneObject* controls = onScreenControls.get();
    if (!controls) return true;
    UiSystem& ui = UiSystem::of(world());
    for (Button* b : controls->componentsBelow<Button>()) {
        if (ui.reachable(world(), *b)) return true;
    }
    return false;
}

void CarController::readPlayerInput() {
    // Cleared before the early return, so losing control also wipes what the previous frame read.
    playerThrottle_ = playerBrake_ = playerSteer_ = 0;
    playerHandbrake_ = false;
    if (!playerControl) return;
    Input& in = Input::of(world());
    auto key = [&](Key a, Key b) { return in.getKey(a) || in.getKey(b); };
    float keyThrottle = key(Key::W, Key::Up) ? 1.0f : 0.0f;
    float keyBrake = key(Key::S, Key::Down) ? 1.0f : 0.0f;
    float keySteer =
        (key(Key::D, Key::Right) ? 1.0f : 0.0f) - (key(Key::A, Key::Left) ? 1.0f : 0.0f);
    // The larger value wins, so a key and a half-pulled trigger do not add up.
    keyThrottle = std::max(keyThrottle, in.gamepadAxis(GamepadAxis::RightTrigger));
    keyBrake = std::max(keyBrake, in.gamepadAxis(GamepadAxis::LeftTrigger));
    float padSteer = in.gamepadAxis(GamepadAxis::LeftX);
    // Small deflections are ignored, so a stick that does not quite centre leaves the steering
    // alone.
    if (std::fabs(padSteer) > 0.15f) keySteer += padSteer;
    // Shift, not Space: Space fires on desktop, and one key must not brake and fire at once.
    bool keyHandbrake = key(Key::LeftShift, Key::RightShift) || in.gamepadButton(GamepadButton::A);
    // The walk over the buttons is made only when a device is actually in use.
    const bool fromDevices = keyThrottle > 0 || keyBrake > 0 || keySteer != 0 || keyHandbrake;
    // Only keys and gamepad are dropped; the pads below still count.
    if (fromDevices && !controlsReachable()) {
        keyThrottle = keyBrake = keySteer = 0;
        keyHandbrake = false;
    }
    playerThrottle_ = math::clamp01(std::max(padThrottle_ ? 1.0f : 0.0f, keyThrottle));
    playerBrake_ = math::clamp01(std::max(padBrake_ ? 1.0f : 0.0f, keyBrake));
    // Opposite directions cancel: the left key with the right pad gives 0.
    playerSteer_ =
        math::clamp(keySteer + (padRight_ ? 1.0f : 0.0f) - (padLeft_ ? 1.0f : 0.0f), -1.0f, 1.0f);
    playerHandbrake_ = padHandbrake_ || keyHandbrake;
}

void CarController::onFrame() {
    // Picks up a body that was added after onStart(), or replaces one that has gone.
    if (!body_) body_.reset(component<RigidBody>());
    readPlayerInput();
    // Uses steer_ and spin_ from the latest physics step, so this frame's input shows on the
    // wheels only after the next one.
    placeWheelModels();
}

// Returns the distance from `origin` to the first surface that is not this car's, within `reach`.
// On false, `distance` and `normal` are left untouched.
bool CarController::probe(const Vec3& origin, const Vec3& down, float reach, float& distance,
                          Vec3& normal) const {
    PhysicsWorld& physics = PhysicsWorld::of(world());
    Vec3 from = origin;
    float travelled = 0;
    // Step past this car's own colliders, which the ray may meet on its way down.
    for (int i = 0; i < 4 && travelled < reach; ++i) {
        // Each new ray gets only the length still left. With reach 0.8 and an own collider at 0.2,
        // the next ray starts at 0.21 and is 0.59 long; ground 0.3 further on gives a distance of
        // 0.51.
        auto hit = physics.raycast(from, down, reach - travelled, groundMask, false);
        if (!hit) return false;
        // A hit without a rigid body is ordinary ground and is accepted.
        if (hit->rigidBody && hit->rigidBody == body_.get()) {
            // The extra centimetre starts the next ray beyond the surface just hit, so it does not
            // report the same point again.
            float skip = hit->distance + 0.01f;
            travelled += skip;
            from += down * skip;
            continue;
        }
        distance = travelled + hit->distance;
        normal = hit->normal;
        return true;
    }
    // Out of tries or out of reach: the wheel counts as hanging in the air.
    return false;
}

void CarController::onPhysicsStep() {
    RigidBody* body = body_.get();
    if (!body || body->isKinematic() || !object().activeInTree()) return;
    const float dt = world().time().fixedDeltaTime;
    const float mass = body->mass();
    const Transform& t = transform();
    const Vec3 up = t.up();
    const Vec3 down = -up;
    const size_t n = wheelPositions.size();
    // The wheel list can change while running. A new count resets the state of all the wheels, not
    // just the added ones.
    if (compression_.size() != n) compression_.assign(n, 0.0f);
    if (spin_.size() != n) spin_.assign(n, 0.0f);

    // Suspension: each wheel's spring pushes along the car's up axis.
    const float reach = suspensionRest + wheelRadius;
    Vec3 spring(0);
    Vec3 groundNormal(0);
    grounded_ = 0;
    for (size_t i = 0; i < n; ++i) {
        float dist = 0;
        Vec3 normal(0);
        float c = 0;
        if (probe(t.transformPoint(wheelPositions[i]), down, reach, dist, normal)) {
            // Zero when the wheel just touches at full extension. With a reach of 0.65 and ground
            // at 0.55 the spring is pressed in by 0.1.
            c = reach - dist;
            ++grounded_;
            groundNormal += normal;
            // Positive while the spring is being pressed in, negative while it extends, so damping
            // works against both.
            float speed = (c - compression_[i]) / dt;
            // Scaled by mass and shared among all wheels, grounded or not: stiffness 50,
            // compression 0.1 and no movement give 5 per kilogram, or 1500 N for each of four
            // wheels under 1200 kg.
            float f = (suspensionStiffness * c + suspensionDamping * speed) * mass / n;
            // During a fast rebound damping can outweigh the spring; the limit at zero stops the
            // wheel from pulling the car down.
            spring += up * std::max(0.0f, f);
        }
        // Stored for wheels in the air too, as 0, so on landing the compression speed is measured
        // from a fully extended spring.
        compression_[i] = c;
    }
    // This also covers a car without wheels, which keeps n from being zero in the division for
    // grip further down.
    if (grounded_ == 0) return;  // in the air nothing steers or drives
    // Given as one force for the whole car, not per wheel; the angular velocity set below is what
    // levels it.
    body->addForce(spring);
    groundNormal = glm::normalize(groundNormal);

    bool controlled = playerControl;
    // Code and player share each control and the stronger one wins, while steering from the two is
    // added and clamped.
    float throttle = controlled ? math::clamp01(std::max(throttleInput, playerThrottle_)) : 0.0f;
    float brake = controlled ? math::clamp01(std::max(brakeInput, playerBrake_)) : 0.0f;
    float steerIn = controlled ? math::clamp(steerInput + playerSteer_, -1.0f, 1.0f) : 0.0f;
    // A car nobody controls stands with its handbrake on.
    bool handbrake = !controlled || handbrakeInput || playerHandbrake_;

    // Directions along the ground.
    Vec3 fwd = t.forward() - groundNormal * glm::dot(t.forward(), groundNormal);
    Vec3 right = t.right() - groundNormal * glm::dot(t.right(), groundNormal);
    // When the nose or the side points along the ground's normal, there is no direction to drive
    // or slide in, and normalizing would divide by nearly zero.
    if (glm::length(fwd) < 1e-4f || glm::length(right) < 1e-4f) return;
    fwd = glm::normalize(fwd);
    right = glm::normalize(right);
    const Vec3 v = body->velocity();
    const float vf = glm::dot(v, fwd);
    const float vs = glm::dot(v, right);
    const float kmh = vf * kMsToKmh;
    // The share of wheels on the ground, which scales drive, brakes, side grip and steering: two
    // of four gives 0.5.
    const float grip = static_cast<float>(grounded_) / static_cast<float>(n);

    float drive = 0;
    // The engine simply stops pushing at the limit; a car that is faster, downhill for example, is
    // not held back here.
    if (throttle > 0 && kmh < maxSpeed) drive += engineForce * throttle;
    float stopping = 0;
    if (brake > 0) {
        // One pedal does two jobs. Above 0.5 m/s forward it brakes; at or below that, and while
        // already rolling back, it drives in reverse up to maxReverseSpeed.
        if (vf > 0.5f) {
            stopping += brakeForce * brake;
        } else if (-kmh < maxReverseSpeed) {
            drive -= reverseForce * brake;  // from (near) standstill the brake pedal reverses
        }
    }
    if (handbrake) stopping += handbrakeForce;
    stopping += rollingResistance * mass * kG;
    // Brakes oppose the speed the car would have after this step's drive, so they can hold it
    // against the engine. From rest, 5000 N on 1000 kg over 0.02 s gives 0.1 m/s; a handbrake of
    // 8000 N is then limited to 5000 and the sum is 0.
    float along = drive * grip + opposing(vf + drive * grip * dt / mass, stopping * grip, mass, dt);
    // Tyres take away a share of the sideways speed each step; a locked rear slides more.
    float keep = math::clamp01(lateralGrip * dt * (handbrake ? 0.3f : 1.0f)) * grip;
    // The force that removes the share `keep` of the sideways speed in one step: at 0.16, a slide
    // of 2 m/s loses 0.32. As `keep` is at most 1, the slide is never reversed.
    float side = -vs * keep * mass / dt;
    body->addForce(fwd * along + right * side);

    // Steering: the wheels turn towards the input; the heading follows a car of this wheelbase.
    steer_ = math::moveTowards(steer_, steerIn, steerSpeed * dt);
    // Both ends start at 0, so the car's origin counts as an end when all the wheels lie on one
    // side of it.
    float zMin = 0, zMax = 0;
    for (const Vec3& w : wheelPositions) {
        zMin = std::min(zMin, w.z);
        zMax = std::max(zMax, w.z);
    }
    // The minimum keeps the division below sound for a single wheel or wheels in one line.
    float wheelbase = std::max(0.5f, zMax - zMin);
    // Turning rate of a car rolling without slip: 10 m/s, a 2.5 m wheelbase and wheels at 30
    // degrees give 10 / 2.5 × 0.577, about 2.3 radians per second. It is zero at standstill and
    // changes sign in reverse.
    float yawRate = vf / wheelbase * std::tan(steer_ * maxSteerAngle * math::kDeg2Rad) * grip;
    // Keep the car upright on its wheels: turn its up axis towards the ground's normal.
    Vec3 av = body->angularVelocity();
    // The axis that tips the car's up towards the normal; its length is the sine of the angle
    // between them, so it vanishes once they line up.
    Vec3 tilt = glm::cross(up, groundNormal);
    // The old turning about the up axis is removed, because steering sets that part anew each step
    // instead of adding to it.
    av = av - up * glm::dot(av, up);
    // A fifth of the remaining roll and pitch is lost per step, which keeps the levelling from
    // swinging back and forth. With all wheels down, a tilt of 0.1 adds 0.8 radians per second.
    av = av * 0.8f + tilt * (8.0f * grip);
    av += up * yawRate;
    body->setAngularVelocity(av);

    for (size_t i = 0; i < n; ++i) {
        // Wheels in the air keep their last angle. At 10 m/s, 0.02 s and a radius of 0.35 a wheel
        // rolls 0.57 radians, about 33 degrees.
        if (compression_[i] > 0 && wheelRadius > 0)
            spin_[i] = math::repeatAngle(spin_[i] + vf * dt / wheelRadius * math::kRad2Deg);
    }
}

void CarController::placeWheelModels() {
    // Models and positions are matched by index; surplus entries in either list are ignored.
    for (size_t i = 0; i < wheelModels.size() && i < wheelPositions.size(); ++i) {
        SceneObject* w = wheelModels[i].get();
        if (!w) continue;
        // The first `steeredWheels` entries turn, which is why the steered wheels must come first
        // in the list.
        float steerDeg = static_cast<int>(i) < steeredWheels ? steer_ * maxSteerAngle : 0.0f;
        // spin_ is resized only in the physics step, so it can be shorter than wheelPositions for
        // a frame after wheels are added.
        float s = i < spin_.size() ? spin_[i] : 0.0f;
        // Replaces the model's whole local rotation, so any turn the model needs of its own has to
        // sit on a child object.
        w->transform().setLocalEulerAngles(Vec3(s, steerDeg, 0));
    }
}

SB_REFLECT(CarController, Behaviour) {
    r.field("playerControl", &CarController::playerControl)
        .describe("The player's controls (pedals, keys) drive the vehicle");
    r.field("onScreenControls", &CarController::onScreenControls)
        .describe("The pedals and buttons the desktop keys stand for (optional)");
    r.field("engineForce", &CarController::engineForce)
        .describe("Newtons of drive at full throttle");
    r.field("brakeForce", &CarController::brakeForce).describe("Newtons of braking at full brake");
    r.field("handbrakeForce", &CarController::handbrakeForce)
        .describe("Newtons of the handbrake on the rear wheels");
    r.field("reverseForce", &CarController::reverseForce)
        .describe("Newtons of drive in reverse (braking from standstill)");
    r.field("maxSpeed", &CarController::maxSpeed)
        .describe("Km/h at which the engine stops pushing");
    r.field("maxReverseSpeed", &CarController::maxReverseSpeed)
        .describe("Top speed in reverse, in km/h");
    r.field("maxSteerAngle", &CarController::maxSteerAngle)
        .describe("Degrees the steered wheels turn at full lock");
    r.field("steerSpeed", &CarController::steerSpeed)
        .describe("How fast the wheels turn to the steering input, per second");
    r.field("rollingResistance", &CarController::rollingResistance)
        .describe("Rolling resistance, as a share of the weight");
    r.field("lateralGrip", &CarController::lateralGrip)
        .describe("How strongly a tyre resists sliding sideways");
    r.field("wheelPositions", &CarController::wheelPositions)
        .describe("The wheels in the car's own space (the steered ones first)");
    r.field("steeredWheels", &CarController::steeredWheels)
        .describe("How many of the first wheels steer");
    r.field("wheelRadius", &CarController::wheelRadius).describe("Radius of a wheel, in metres");
    r.field("suspensionRest", &CarController::suspensionRest)
        .describe("Spring length at rest, in metres");
    r.field("suspensionStiffness", &CarController::suspensionStiffness)
        .describe("Spring stiffness per unit of mass (heavier cars sit the same)");
    r.field("suspensionDamping", &CarController::suspensionDamping)
        .describe("Damping of the springs");
    r.field("wheelModels", &CarController::wheelModels)
        .describe("Wheel models turned and rolled with the wheels (optional)");
    r.field("groundMask", &CarController::groundMask).describe("Layers the wheels stand on");
    r.field("throttleInput", &CarController::throttleInput)
        .describe("Throttle, 0-1 (set by the controls, or by code)");
    r.field("brakeInput", &CarController::brakeInput)
        .describe("Brake, and reverse from standstill, 0-1");
    r.field("steerInput", &CarController::steerInput).describe("Steering, -1 (left) to 1 (right)");
    r.field("handbrakeInput", &CarController::handbrakeInput).describe("Handbrake on");
    // The operations below take a plain on/off value, so a button can call the same one with true
    // on press and false on release.
    r.op("setPlayerControl", &CarController::setPlayerControl)
        .describe("Hands the vehicle to the player's controls (true) or takes it away");
    r.op("pressThrottle", &CarController::pressThrottle)
        .describe("Throttle pedal down (true) or up");
    r.op("pressBrake", &CarController::pressBrake).describe("Brake pedal down (true) or up");
    r.op("pressLeft", &CarController::pressLeft).describe("Steer-left pad down (true) or up");
    r.op("pressRight", &CarController::pressRight).describe("Steer-right pad down (true) or up");
    r.op("pressHandbrake", &CarController::pressHandbrake)
        .describe("Handbrake button down (true) or up");
}

}  // namespace sb
