#include "platform/packages/vehicles/MotorbikeController.h"

#include "platform/core/Reflection.h"

namespace sb {

void MotorbikeController::gearUp() {}
void MotorbikeController::gearDown() {}
void MotorbikeController::onStart() {}
void MotorbikeController::onFrame() {}

SB_REFLECT(MotorbikeController, Behaviour) {}

}  // namespace sb
