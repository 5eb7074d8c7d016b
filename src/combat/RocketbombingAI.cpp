#include "combat/RocketbombingAI.h"

#include "platform/core/Reflection.h"

SB_REFLECT(RocketbombingAI, sb::Behaviour) {
    r.field("muzzlePoint", &RocketbombingAI::muzzlePoint);
    r.field("speed", &RocketbombingAI::speed);
    r.op("onfirerocket", &RocketbombingAI::onfirerocket);
}

void RocketbombingAI::onfirerocket() {}
void RocketbombingAI::onStart() {}
