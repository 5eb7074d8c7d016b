#pragma once

#include "platform/core/Component.h"

// The engine note of a vehicle the player drives: the object's own looping source, its pitch
// and loudness rising with the speed of the object's car controller, from idle at rest to
// `topPitch` and `topVolume` at `topSpeed` and above.
class EngineSound : public sb::Behaviour {
  public:
    float topSpeed = 140;  // km/h
    float idlePitch = 0.6f;
    float topPitch = 1.6f;
    float idleVolume = 0.2f;
    float topVolume = 0.45f;

    void onFrame() override;
};
