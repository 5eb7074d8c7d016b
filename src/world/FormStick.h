#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

// Keeps the player stick on the form being played: the transformation and fly-mode code set
// how the stick's axes move its target, but never the target itself, so without this the
// stick would go on walking the (hidden) robot while the helicopter or the plane flies.
// Sits on the stick's object, listed before the stick so the stick moves the right form in the
// same frame.
class FormStick : public sb::Behaviour {
  public:
    void onFrame() override;
};
