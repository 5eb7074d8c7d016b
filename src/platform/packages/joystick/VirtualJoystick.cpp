#include "platform/packages/joystick/VirtualJoystick.h"

#include "platform/core/Reflection.h"

namespace sb {

void VirtualJoystick::hold(Vec2) {}
void VirtualJoystick::release() {}
void VirtualJoystick::onDisable() {}
void VirtualJoystick::onFrame() {}

SB_REFLECT(VirtualJoystick, Behaviour) {}

}  // namespace sb
