#include "player/JoyStickHandler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(JoyStickHandler, sb::Behaviour) {
    r.field("soundcheck", &JoyStickHandler::soundcheck);
}

void JoyStickHandler::HandleMove(const sb::JoystickEvent&) {}
void JoyStickHandler::HandleMoveEnd(const sb::JoystickEvent&) {}
void JoyStickHandler::onStart() {}
void JoyStickHandler::onEnable() {}
void JoyStickHandler::onDisable() {}
void JoyStickHandler::onDestroy() {}
void JoyStickHandler::subscribe() {}
void JoyStickHandler::unsubscribe() {}
void JoyStickHandler::footstepStart() {}
void JoyStickHandler::footstepStop() {}
void JoyStickHandler::onFrame() {}
