#include "platform/packages/vehicles/CarController.h"

#include "platform/core/Reflection.h"

namespace sb {

void CarController::setPlayerControl(bool) {}
void CarController::pressThrottle(bool) {}
void CarController::pressBrake(bool) {}
void CarController::pressLeft(bool) {}
void CarController::pressRight(bool) {}
void CarController::pressHandbrake(bool) {}
float CarController::speedKmh() const {
    return 0;
}
void CarController::onStart() {}
void CarController::onDisable() {}
void CarController::onFrame() {}
void CarController::onPhysicsStep() {}

SB_REFLECT(CarController, Behaviour) {}

}  // namespace sb
