#include "platform/packages/vehicles/PoliceLights.h"

#include "platform/core/Reflection.h"

namespace sb {

void PoliceLights::onFrame() {}

SB_REFLECT(PoliceLights, Behaviour) {}

}  // namespace sb
