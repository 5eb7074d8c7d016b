#include "platform/packages/weapons/MissileMover.h"

#include "platform/core/Reflection.h"

namespace sb {

void MissileMover::onStart() {}
void MissileMover::onFrame() {}

SB_REFLECT(MissileMover, WeaponBase) {}

}  // namespace sb
