#include "cameras/ob.h"

#include "cameras/OrbitDrag.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

using namespace sb;

SB_REFLECT(ob, sb::Behaviour) {
    r.field("target", &ob::target);
    r.field("autoRotateOn", &ob::autoRotateOn);
    r.field("autoRotateSpeed", &ob::autoRotateSpeed);
    r.field("autoRotateValue", &ob::autoRotateValue);
    r.field("distance", &ob::distance);
    r.field("xSpeed", &ob::xSpeed);
    r.field("ySpeed", &ob::ySpeed);
    r.field("yMinLimit", &ob::yMinLimit);
    r.field("yMaxLimit", &ob::yMaxLimit);
    r.field("smoothTime", &ob::smoothTime);
    r.field("rotationYAxis", &ob::rotationYAxis);
    r.field("rotationXAxis", &ob::rotationXAxis);
    r.field("velocityX", &ob::velocityX);
    r.field("velocityY", &ob::velocityY);
}

float ob::ClampAngle(float angle, float min, float max) {
    // The wrap is a quarter turn, not a full one: 95 becomes 5 before the clamp.
    if (angle < -90) angle += 90;
    if (angle > 90) angle -= 90;
    return math::clamp(angle, min, max);
}

void ob::onStart() {
    SceneObject* player = world().findWithTag("Player");
    target.reset(player);
    autoRotateValue = 1;
}

void ob::onFrame() {
    if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * world().time().deltaTime;
}

void ob::onAfterFrame() {
    SceneObject* followed = target.get();
    if (!followed) return;
    const Transform& t = followed->transform();
    OrbitDrag::step(*this, readDrag(), transform(), t.position(), t.eulerAngles().y,
                    world().time().deltaTime);
}

OrbitDrag ob::readDrag() const {
    return OrbitDrag::read(world());
}
