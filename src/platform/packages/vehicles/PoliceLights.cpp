/*
 * Alternates two light objects by switching them active and inactive, deriving the lit one each
 * frame from the time since activation.
 */
#include "platform/packages/vehicles/PoliceLights.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void PoliceLights::onFrame() {
    SceneObject* red = redLight.get();
    SceneObject* blue = blueLight.get();
    double now = world().time().time;
    // Restarting the phase on activation makes red lead; wasActive_ may change only after this
    // test.
    if (active && !wasActive_) phaseStart_ = now;
    wasActive_ = active;
    bool redOn = false, blueOn = false;
    if (active) {
        // Red first, then blue, each for one interval.
        double slot = interval > 0 ? std::floor((now - phaseStart_) / interval) : 0;
        // Even slots are red: at 0.25 s intervals, 0.6 s falls in slot 2. A zero interval keeps
        // red lit.
        redOn = std::fmod(slot, 2.0) < 1.0;
        blueOn = !redOn;
    }
    if (red && red->activeSelf() != redOn) red->setActive(redOn);
    if (blue && blue->activeSelf() != blueOn) blue->setActive(blueOn);
}

SB_REFLECT(PoliceLights, Behaviour) {
    r.field("active", &PoliceLights::active).describe("The lights flash");
    r.field("redLight", &PoliceLights::redLight).describe("The red light's object");
    r.field("blueLight", &PoliceLights::blueLight).describe("The blue light's object");
    r.field("interval", &PoliceLights::interval).describe("Seconds each light stays on in turn");
}

}  // namespace sb
