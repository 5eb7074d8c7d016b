#include "player/Transformback_Tire.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/vehicles/MotorbikeController.h"

SB_REFLECT(Transformback_Tire, sb::Behaviour) {
    r.field("bikeScript", &Transformback_Tire::bikeScript)
        .describe("The motorbike controller whose speed this wheel model spins with");
}

// The physics step length, not the frame time, sets the spin per frame; the wheel is a model
// only, so its look is all that matters.
void Transformback_Tire::onFrame() {
    sb::MotorbikeController* bike = bikeScript.get();
    if (!bike) return;
    const float degrees = world().time().fixedDeltaTime * 10.0f * bike->speed;
    transform().rotate(sb::Vec3(degrees, 0.0f, 0.0f), sb::Space::Self);
}
