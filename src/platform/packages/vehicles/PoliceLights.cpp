#include "platform/packages/vehicles/PoliceLights.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void PoliceLights::onFrame() {
    SceneObject* red = redLight.get();
    SceneObject* blue = blueLight.get();
    double now = world().time().time;
    if (active && !wasActive_) phaseStart_ = now;
    wasActive_ = active;
    bool redOn = false, blueOn = false;
    if (active) {
        // Red first, then blue, each for one interval.
        double slot = interval > 0 ? std::floor((now - phaseStart_) / interval) : 0;
        redOn = std::fmod(slot, 2.0) < 1.0;
        blueOn = !redOn;
    }
    if (red && red->activeSelf() != redOn) red->setActive(redOn);
    if (blue && blue->activeSelf() != blueOn) blue->setActive(blueOn);
}

SB_REFLECT(PoliceLights, Behaviour) {
    r.field("active", &PoliceLights::active);
    r.field("redLight", &PoliceLights::redLight);
    r.field("blueLight", &PoliceLights::blueLight);
    r.field("interval", &PoliceLights::interval);
}

}  // namespace sb
