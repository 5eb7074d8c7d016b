#include "platform/packages/weapons/AIAiming.h"

#include "platform/core/Reflection.h"

namespace sb {

void AIAiming::onStart() {}
void AIAiming::onFrame() {}

SB_REFLECT(AIAiming, Behaviour) {}

}  // namespace sb
