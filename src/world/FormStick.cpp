#include "world/FormStick.h"

#include "platform/packages/joystick/VirtualJoystick.h"
#include "player/RoboTransformControler_QVD1.h"

using namespace sb;

SB_REFLECT(FormStick, sb::Behaviour) {}

void FormStick::onFrame() {
    auto* stick = component<VirtualJoystick>();
    RoboTransformControler_QVD1* player = RoboTransformControler_QVD1::instance.get();
    if (!stick || !player) return;
    // Between the set-up and the end of a transformation the current form may still be
    // inactive; the stick is hidden then, and takes the form once it shows.
    if (SceneObject* form = player->getcurrent_objplayer()) stick->target.reset(form);
}
