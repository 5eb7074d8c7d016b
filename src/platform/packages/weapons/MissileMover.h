#pragma once

#include "platform/packages/weapons/WeaponBase.h"

namespace sb {

// A homing missile: flies forward, turning towards Target at a limited rate, speeding up to
// its top speed; removes itself when its lifetime is over. Without a target it flies straight.
class MissileMover : public WeaponBase {
  public:
    float Speed = 20.0f;           // launch speed, units per second
    float SpeedMax = 80.0f;        // top speed
    float Acceleration = 40.0f;    // units per second per second
    float TurnSpeed = 90.0f;       // degrees per second the heading may turn
    float LifeTime = 5.0f;         // seconds of scaled time
    float TargetLockDelay = 0.0f;  // seconds after launch before it starts steering

    void onStart() override;
    void onFrame() override;

    float currentSpeed() const { return speed_; }

  private:
    float speed_ = 0;
    double launched_ = 0;
};

}  // namespace sb
