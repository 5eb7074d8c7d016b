/*
 * Spins from its own stored angles, not from angles read back off the transform.
 */
#include "cameras/Rotate.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(Rotate, sb::Behaviour) {
    r.field("angle", &Rotate::angle)
        .describe("The object's Euler angles as it spins (100 degrees per second about Y)");
}

void Rotate::onStart() {
    angle = transform().eulerAngles();
}

void Rotate::onFrame() {
    // A frame of 0.02 s adds 2 degrees.
    angle.y += world().time().deltaTime * 100;
    transform().setEulerAngles(angle);
}
