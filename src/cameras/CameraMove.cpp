#include "cameras/CameraMove.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(CameraMove, sb::Behaviour) {
    r.field("cameraRotateSpeed", &CameraMove::cameraRotateSpeed);
    r.field("vehicleRoot", &CameraMove::vehicleRoot);
    r.field("x", &CameraMove::x);
}

void CameraMove::onFrame() {}
