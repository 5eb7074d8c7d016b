#include "platform/packages/weapons/BulletMover.h"

#include "platform/core/Reflection.h"

namespace sb {

void BulletMover::onStart() {}
void BulletMover::onFrame() {}

SB_REFLECT(BulletMover, WeaponBase) {}

}  // namespace sb
