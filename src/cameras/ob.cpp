/*
 * Keeps an orbit camera turning around the object tagged "Player", mixing finger drags with an
 * optional turn of its own. onFrame adds the automatic turn to velocityX, and onAfterFrame then
 * passes the whole component, the drag it reads and the target's position and heading to
 * OrbitDrag::step. Both paths meet in velocityX, so the automatic turn is handled as momentum just
 * like a drag.
 */
#include "cameras/ob.h"

#include "cameras/OrbitDrag.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

using namespace sb;

SB_REFLECT(ob, sb::Behaviour) {
    r.field("target", &ob::target).describe("The player the orbit camera turns around");
    r.field("autoRotateOn", &ob::autoRotateOn)
        .describe("The camera turns on its own while nobody drags");
    r.field("autoRotateSpeed", &ob::autoRotateSpeed).describe("Speed of the turn on its own");
    r.field("autoRotateValue", &ob::autoRotateValue)
        .describe("Direction and share of the turn on its own");
    r.field("distance", &ob::distance).describe("Distance from the target, in metres");
    r.field("xSpeed", &ob::xSpeed).describe("Degrees of turn about Y per pixel of sideways drag");
    r.field("ySpeed", &ob::ySpeed).describe("Degrees of tilt per pixel of upward drag");
    r.field("yMinLimit", &ob::yMinLimit).describe("Lowest tilt, in degrees");
    r.field("yMaxLimit", &ob::yMaxLimit).describe("Highest tilt, in degrees");
    r.field("smoothTime", &ob::smoothTime).describe("How fast the drag's momentum dies away");
    r.field("rotationYAxis", &ob::rotationYAxis).describe("The turn about Y, in degrees");
    r.field("rotationXAxis", &ob::rotationXAxis).describe("The tilt, in degrees");
    r.field("velocityX", &ob::velocityX)
        .describe("Momentum of the turn about Y; kept by the camera");
    r.field("velocityY", &ob::velocityY).describe("Momentum of the tilt; kept by the camera");
}

// Each wrap runs at most once: with limits -20 and 80, -100 becomes -10 and passes, while 200
// becomes 110 and is cut to 80.
float ob::ClampAngle(float angle, float min, float max) {
    // The wrap is a quarter turn, not a full one: 95 becomes 5 before the clamp.
    if (angle < -90) angle += 90;
    if (angle > 90) angle -= 90;
    return math::clamp(angle, min, max);
}

void ob::onStart() {
    // The search runs only here and replaces any target set beforehand, even with null when no
    // object has the tag. Until a target is set, onAfterFrame leaves the camera where it is.
    SceneObject* player = world().findWithTag("Player");
    target.reset(player);
    autoRotateValue = 1;
}

void ob::onFrame() {
    // Scaling by deltaTime makes the gain independent of the frame rate: speed 1 and value 1 add 1
    // per second, whether over 30 frames or 60.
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
