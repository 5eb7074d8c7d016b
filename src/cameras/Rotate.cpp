#include "cameras/Rotate.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(Rotate, sb::Behaviour) {
    r.field("angle", &Rotate::angle);
}

void Rotate::onStart() {
    angle = transform().eulerAngles();
}

void Rotate::onFrame() {
    angle.y += world().time().deltaTime * 100;
    transform().setEulerAngles(angle);
}
