#include "platform/packages/weapons/LauncherBase.h"

#include "platform/core/Reflection.h"

namespace sb {

void LauncherBase::onStart() {}
void LauncherBase::onFrame() {}

SB_REFLECT(LauncherBase, WeaponBase) {}

}  // namespace sb
