#include "combat/Rocketbombing.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Rocketbombing, sb::Behaviour) {
    r.field("muzzlePoint", &Rocketbombing::muzzlePoint);
    r.field("speed", &Rocketbombing::speed);
    r.op("onfirerocket", &Rocketbombing::onfirerocket);
}

void Rocketbombing::onfirerocket() {}
