/*
 * Turns the rider's inputs into the inputs and limits of the CarController on the same object,
 * once per frame. onFrame measures speed and tilt, settles crash and boost, works out gear and
 * revolutions, and writes to the car last, since each stage uses the results of the earlier ones.
 * Manual changes made through gearUp and gearDown take effect in the next onFrame. The car's
 * engineForce and maxSpeed are captured once and rewritten from that base each frame, so boost and
 * gear limits never accumulate.
 */
#include "platform/packages/vehicles/MotorbikeController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/physics/RigidBody.h"

namespace sb {

// Picks the first gear whose top speed lies above kmh, so gearSpeeds must ascend. With the default
// table 45 km/h already gives gear 3; beyond the last entry the top gear stays, and an empty table
// gives 1.
int MotorbikeController::gearForSpeed(float kmh) const {
    int n = static_cast<int>(gearSpeeds.size());
    for (int g = 0; g < n; ++g) {
        if (kmh < gearSpeeds[g]) return g + 1;
    }
    return std::max(1, n);
}

// Gears count from 1 and the table from 0. Gear 0 is clamped to the first entry, and the empty
// check must come first because the clamp needs a valid upper bound.
float MotorbikeController::gearTopSpeed(int gear) const {
    if (gearSpeeds.empty()) return 0;
    int i = std::clamp(gear - 1, 0, static_cast<int>(gearSpeeds.size()) - 1);
    return gearSpeeds[i];
}

// Gear 0 stands for both reverse and neutral, told apart by NeutralGear, so going from reverse to
// first takes two calls.
void MotorbikeController::gearUp() {
    if (automaticGear) return;
    if (currentGear == 0 && !NeutralGear) {
        NeutralGear = true;  // reverse -> neutral
    } else if (currentGear < static_cast<int>(gearSpeeds.size())) {
        ++currentGear;
        NeutralGear = false;
    }
}

void MotorbikeController::gearDown() {
    if (automaticGear) return;
    if (currentGear > 1) {
        --currentGear;
    } else if (currentGear == 1) {
        currentGear = 0;
        NeutralGear = true;
    } else if (NeutralGear) {
        NeutralGear = false;  // neutral -> reverse
    }
}

void MotorbikeController::onStart() {
    car_.reset(component<CarController>());
    body_.reset(component<RigidBody>());
    shiftPower = std::min(shiftPower, shiftPowerMax);
}

void MotorbikeController::onFrame() {
    const float dt = world().time().deltaTime;
    // Looked up again while empty, so a component added after onStart is still found.
    if (!car_) car_.reset(component<CarController>());
    if (!body_) body_.reset(component<RigidBody>());
    CarController* car = car_.get();
    RigidBody* body = body_.get();
    // A negative base means not captured yet. This must run before the writes at the end of the
    // frame, or a boosted force would become the base.
    if (car && baseEngineForce_ < 0) {
        baseEngineForce_ = car->engineForce;
        baseMaxSpeed_ = car->maxSpeed;
    }

    const Vec3 v = body ? body->velocity() : Vec3(0);
    // Only motion along the forward axis counts: 10 m/s ahead gives 36 km/h, and rolling backwards
    // gives a negative value.
    const float signedKmh = glm::dot(v, transform().forward()) * 3.6f;
    speed = std::fabs(signedKmh);

    // Crash: leaning too far over; it ends once the bike stands up again.
    float tilt =
        std::acos(math::clamp(glm::dot(transform().up(), math::kUp), -1.0f, 1.0f)) * math::kRad2Deg;
    // With crashTilt at 70, a crash starts above 70 degrees and ends below 35; in between the
    // previous state holds, so it can't flicker. Pitching counts as much as leaning sideways.
    if (tilt > crashTilt) {
        crash = true;
    } else if (tilt < crashTilt * 0.5f) {
        crash = false;
    }

    // Shift power.
    // Run dry, the boost stays off until the shift control is let go, rather than flickering
    // on every bit of recharge.
    if (!shift) shiftEmpty_ = false;
    // The rider's throttle: the riding controls' and the player's own pads and keys alike.
    const float rider = std::max(accelFwd, car ? car->playerThrottle() : 0.0f);
    // The local rider is the throttle value and hides the field of that name. Holding shift
    // without throttle drains nothing.
    bool boosting = shift && !shiftEmpty_ && shiftPower > 0 && rider > 0 && !crash;
    if (boosting) {
        // At the default rates a full bar of 100 lasts 2.5 seconds and takes 10 to refill.
        shiftPower = std::max(0.0f, shiftPower - shiftDrain * dt);
        if (shiftPower <= 0) shiftEmpty_ = true;
    } else if (!shiftEmpty_) {
        shiftPower = std::min(shiftPowerMax, shiftPower + shiftRecharge * dt);
    }

    // Gearbox and what it lets through to the wheels.
    float throttle = math::clamp01(rider);
    float back = math::clamp01(accelBack);
    // Without a car the base is still negative, so the gear's own top speed stands in.
    float topSpeed = baseMaxSpeed_ > 0 ? baseMaxSpeed_ : gearTopSpeed(currentGear);
    float revs = 0;  // 0..1 over the engine's range
    // Within 1 km/h of standstill the bike rests in neutral unless throttle is given, which
    // selects a forward gear. The automatic gear shapes only the revolutions; topSpeed keeps its
    // base value.
    if (automaticGear) {
        if (signedKmh < -1.0f) {
            currentGear = 0;
        } else if (signedKmh > 1.0f || throttle > 0) {
            currentGear = gearForSpeed(speed);
        } else {
            currentGear = 0;
        }
        NeutralGear = currentGear == 0 && speed <= 1.0f;
        if (currentGear > 0) {
            float lo = currentGear > 1 ? gearTopSpeed(currentGear - 1) : 0.0f;
            float hi = gearTopSpeed(currentGear);
            // Starting the range at 60% of the previous gear's top speed makes the revolutions
            // drop on an upshift without falling to idle. In gear 2 (20 to 45), 20 km/h gives
            // 8/33, about 0.24.
            revs = hi > lo ? math::clamp01((speed - lo * 0.6f) / (hi - lo * 0.6f)) : 0.0f;
        } else {
            revs = car ? math::clamp01(speed / std::max(1.0f, car->maxReverseSpeed)) : 0.0f;
        }
    } else if (NeutralGear) {
        // Revolutions are taken from the throttle before it is cleared; full throttle reaches 70%
        // of the range, 6540 with the defaults.
        revs = throttle * 0.7f;
        throttle = 0;
    } else if (currentGear == 0) {
        // Reverse: the throttle backs up (through the brake pedal, which reverses from a stop).
        back = std::max(back, throttle);
        throttle = 0;
        revs = car ? math::clamp01(speed / std::max(1.0f, car->maxReverseSpeed)) : 0.0f;
    } else {
        // The lower limit wins: with a base of 160, gear 2 caps at 45 and gear 6 stays at 160
        // rather than 200.
        topSpeed = std::min(topSpeed, gearTopSpeed(currentGear));
        revs = topSpeed > 0 ? math::clamp01(speed / topSpeed) : 0.0f;
    }
    if (crash) throttle = 0;
    // The throttle share lifts the engine off idle before the bike moves: full throttle at
    // standstill aims for 2030 with the defaults.
    float targetRPM =
        idleRPM + (maxRPM - idleRPM) * std::max(revs, crash ? 0.0f : throttle * 0.15f);
    // The first frame jumps straight to the target; later ones move at most twice maxRPM per
    // second.
    motorRPM = motorRPM <= 0 ? targetRPM : math::moveTowards(motorRPM, targetRPM, maxRPM * 2 * dt);

    if (car) {
        car->throttleInput = throttle;
        car->brakeInput = back;
        car->steerInput = math::clamp(steer, -1.0f, 1.0f);
        car->handbrakeInput = brake;
        // With the defaults boost turns 6000 N into 9600 and a 160 km/h limit into 192.
        car->engineForce = baseEngineForce_ * (boosting ? shiftBoost : 1.0f);
        car->maxSpeed = topSpeed * (boosting ? 1.2f : 1.0f);
    }
}

SB_REFLECT(MotorbikeController, Behaviour) {
    r.field("automaticGear", &MotorbikeController::automaticGear)
        .describe("The gear follows the speed (off: gearUp and gearDown change it)");
    r.field("cameraViews", &MotorbikeController::cameraViews)
        .describe("The bike's fixed camera views");
    r.field("rider", &MotorbikeController::rider).describe("The rider's object");
    r.field("gearSpeeds", &MotorbikeController::gearSpeeds)
        .describe("Top speed of each gear, in km/h");
    r.field("idleRPM", &MotorbikeController::idleRPM).describe("Engine revolutions at rest");
    r.field("maxRPM", &MotorbikeController::maxRPM)
        .describe("Engine revolutions at a gear's top speed");
    r.field("shiftPowerMax", &MotorbikeController::shiftPowerMax)
        .describe("A full shift (boost) bar");
    r.field("shiftDrain", &MotorbikeController::shiftDrain)
        .describe("Shift power used per second while boosting");
    r.field("shiftRecharge", &MotorbikeController::shiftRecharge)
        .describe("Shift power regained per second while not boosting");
    r.field("shiftBoost", &MotorbikeController::shiftBoost)
        .describe("Engine force factor while boosting with power left");
    r.field("crashTilt", &MotorbikeController::crashTilt)
        .describe("Degrees of lean beyond which the bike counts as crashed");
    r.field("speed", &MotorbikeController::speed).describe("The bike's speed, in km/h; read only");
    // The automatic gearbox recomputes the gear and NeutralGear every frame, so values set from
    // outside last only with the manual one.
    r.field("currentGear", &MotorbikeController::currentGear)
        .describe("The gear: 0 neutral (or reverse when moving backwards), 1 and up");
    r.field("NeutralGear", &MotorbikeController::NeutralGear).describe("The gearbox is in neutral");
    r.field("motorRPM", &MotorbikeController::motorRPM).describe("Engine revolutions now");
    // Refilling this from outside after it ran dry doesn't bring boost back until shift is
    // released.
    r.field("shiftPower", &MotorbikeController::shiftPower).describe("Shift (boost) power left");
    r.field("crash", &MotorbikeController::crash)
        .describe("The bike has crashed (leans past crashTilt)");
    r.field("accelFwd", &MotorbikeController::accelFwd)
        .describe("Forward throttle, 0-1 (set by the riding controls)");
    r.field("accelBack", &MotorbikeController::accelBack)
        .describe("Backward throttle (brake, reverse), 0-1");
    r.field("steer", &MotorbikeController::steer).describe("Steering, -1 to 1");
    r.field("brake", &MotorbikeController::brake).describe("Handbrake on");
    r.field("shift", &MotorbikeController::shift).describe("Boost on");
    r.op("gearUp", &MotorbikeController::gearUp).describe("One gear up (manual gearbox)");
    r.op("gearDown", &MotorbikeController::gearDown).describe("One gear down (manual gearbox)");
}

}  // namespace sb
