#include "platform/packages/minimap/Minimap.h"

#include "platform/core/Reflection.h"

namespace sb {

void Minimap::onAfterFrame() {}

SB_REFLECT(Minimap, Behaviour) {}

}  // namespace sb
