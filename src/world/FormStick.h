#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

// Keeps the player stick on the form being played: the transformation and fly-mode code set
// how the stick's vertical axis moves its target, but never the target itself, so without this
// the stick would go on walking the (hidden) robot while the helicopter or the plane flies.
// With `turnSpeed` set, the stick's horizontal axis turns the form about the world's up axis
// (degrees per second at full deflection, scaled time), so the robot and the flying forms can
// face their targets; leave the stick's own horizontal action off then.
// Sits on the stick's object, listed before the stick so the stick moves the right form in the
// same frame.
class FormStick : public sb::Behaviour {
  public:
    float turnSpeed = 0;

    void onFrame() override;
};
