/*
 * Maps the car's speed to a fraction from 0 to 1 and blends pitch and volume linearly between
 * their idle and top values. Both are rewritten every frame, so values set elsewhere on the source
 * do not last.
 */
#include "world/EngineSound.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"
#include "platform/packages/vehicles/CarController.h"

using namespace sb;

SB_REFLECT(EngineSound, sb::Behaviour) {
    r.field("topSpeed", &EngineSound::topSpeed)
        .describe("Speed in km/h at which the engine note is at its top");
    r.field("idlePitch", &EngineSound::idlePitch).describe("Pitch of the engine at rest");
    r.field("topPitch", &EngineSound::topPitch).describe("Pitch of the engine at topSpeed");
    r.field("idleVolume", &EngineSound::idleVolume).describe("Loudness of the engine at rest");
    r.field("topVolume", &EngineSound::topVolume).describe("Loudness of the engine at topSpeed");
}

void EngineSound::onFrame() {
    AudioSource* source = component<AudioSource>();
    if (!source) return;
    const CarController* car = component<CarController>();
    // Reversing sounds like driving forward at the same speed, and an object without a car
    // controller idles.
    const float speed = car ? std::fabs(car->speedKmh()) : 0.0f;
    // A top speed of zero or less (or not a number) leaves the note at idle.
    const float t = std::isfinite(speed) && topSpeed > 0 ? math::clamp01(speed / topSpeed) : 0.0f;
    // With the defaults, 70 km/h gives t = 0.5, so pitch 1.1 and volume 0.325.
    source->pitch = idlePitch + (topPitch - idlePitch) * t;
    source->volume = idleVolume + (topVolume - idleVolume) * t;
}
