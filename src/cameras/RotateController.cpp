#include "cameras/RotateController.h"

#include "cameras/OrbitDrag.h"
#include "cameras/ob.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(RotateController, sb::Behaviour) {
    r.field("distance", &RotateController::distance);
    r.field("xSpeed", &RotateController::xSpeed);
    r.field("ySpeed", &RotateController::ySpeed);
    r.field("yMinLimit", &RotateController::yMinLimit);
    r.field("yMaxLimit", &RotateController::yMaxLimit);
    r.field("smoothTime", &RotateController::smoothTime);
    r.field("velocityX", &RotateController::velocityX);
    r.field("velocityY", &RotateController::velocityY);
    r.field("rotationYAxis", &RotateController::rotationYAxis);
    r.field("rotationXAxis", &RotateController::rotationXAxis);
}

float RotateController::ClampAngle(float angle, float min, float max) {
    return ob::ClampAngle(angle, min, max);
}

void RotateController::onFrame() {
    // Its own object is the pivot: the heading and the backward step build up frame by frame.
    Transform& self = transform();
    OrbitDrag::step(*this, readDrag(), self, self.position(), self.eulerAngles().y,
                    world().time().deltaTime);
}

OrbitDrag RotateController::readDrag() const {
    return OrbitDrag::read(world());
}
