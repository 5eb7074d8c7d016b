/*
 * Runs the shared orbit step with its own object as both the thing moved and the centre. The
 * velocity and angle fields carry the drag's momentum from one frame to the next.
 */
#include "cameras/RotateController.h"

#include "cameras/OrbitDrag.h"
#include "cameras/ob.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(RotateController, sb::Behaviour) {
    r.field("distance", &RotateController::distance).describe("Distance from the pivot, in metres");
    r.field("xSpeed", &RotateController::xSpeed)
        .describe("Degrees of turn about Y per pixel of sideways drag");
    r.field("ySpeed", &RotateController::ySpeed)
        .describe("Degrees of tilt per pixel of upward drag");
    r.field("yMinLimit", &RotateController::yMinLimit).describe("Lowest tilt, in degrees");
    r.field("yMaxLimit", &RotateController::yMaxLimit).describe("Highest tilt, in degrees");
    r.field("smoothTime", &RotateController::smoothTime)
        .describe("How fast the drag's momentum dies away");
    r.field("velocityX", &RotateController::velocityX)
        .describe("Momentum of the turn about Y; kept by the rotator");
    r.field("velocityY", &RotateController::velocityY)
        .describe("Momentum of the tilt; kept by the rotator");
    r.field("rotationYAxis", &RotateController::rotationYAxis)
        .describe("The turn about Y, in degrees");
    r.field("rotationXAxis", &RotateController::rotationXAxis).describe("The tilt, in degrees");
}

// OrbitDrag::step calls this by name on the class it is given, so it must stay static with this
// signature.
float RotateController::ClampAngle(float angle, float min, float max) {
    return ob::ClampAngle(angle, min, max);
}

void RotateController::onFrame() {
    // Its own object is the pivot: the heading and the backward step build up frame by frame.
    Transform& self = transform();
    // The current heading is added to `rotationYAxis` anew each frame: with no momentum, a heading
    // of 30 and a `rotationYAxis` of 10 give 40, then 50.
    OrbitDrag::step(*this, readDrag(), self, self.position(), self.eulerAngles().y,
                    world().time().deltaTime);
}

// Defined here because the header only forward-declares OrbitDrag.
OrbitDrag RotateController::readDrag() const {
    return OrbitDrag::read(world());
}
