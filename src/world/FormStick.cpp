#include "world/FormStick.h"

#include "platform/core/World.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/packages/vehicles/CarController.h"
#include "state/PlayerState.h"

using namespace sb;

SB_REFLECT(FormStick, sb::Behaviour) {
    r.field("turnSpeed", &FormStick::turnSpeed)
        .describe(
            "Degrees per second the stick's horizontal axis turns the form at full deflection (0: "
            "no turning)");
}

void FormStick::onFrame() {
    auto* stick = component<VirtualJoystick>();
    const PlayerState* player = PlayerState::get();
    if (!stick || !player) return;
    // Between the set-up and the end of a transformation the current form may still be
    // inactive; the stick is hidden then, and takes the form once it shows.
    SceneObject* form = player->currentForm();
    if (!form) return;
    // A form that drives on its own controls (the car form, the motorbike) is moved by them
    // alone once it has landed: a climb end that comes after an early landing still shows the
    // stick, but the stick must not lift or turn the car standing on its wheels.
    if (!player->flying() && form->component<CarController>()) {
        stick->target.reset();
        return;
    }
    stick->target.reset(form);
    if (turnSpeed != 0 && stick->held()) {
        const float turn = stick->axes().x * turnSpeed * world().time().deltaTime;
        if (turn != 0) form->transform().rotate(Vec3(0, 1, 0), turn, Space::World);
    }
}
