#include "player/LeopardJoyStick.h"

#include "platform/core/Reflection.h"

SB_REFLECT(LeopardJoyStick, sb::Behaviour) {
    r.field("charac", &LeopardJoyStick::charac);
    r.field("soundcheck", &LeopardJoyStick::soundcheck);
}

void LeopardJoyStick::HandleMove(const sb::JoystickEvent&) {}
void LeopardJoyStick::HandleMoveEnd(const sb::JoystickEvent&) {}
void LeopardJoyStick::onStart() {}
void LeopardJoyStick::onEnable() {}
void LeopardJoyStick::onDisable() {}
void LeopardJoyStick::onDestroy() {}
void LeopardJoyStick::subscribe() {}
void LeopardJoyStick::unsubscribe() {}
void LeopardJoyStick::footstepStart() {}
void LeopardJoyStick::footstepStop() {}
