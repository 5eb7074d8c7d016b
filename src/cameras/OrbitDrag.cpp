#include "cameras/OrbitDrag.h"

#include "menus/GameSettings.h"
#include "platform/input/Input.h"
#include "state/PlayerState.h"

OrbitDrag OrbitDrag::read(sb::World& world) {
    const sb::Input& input = sb::Input::of(world);
    // Drags count only while the player's finger is on the camera-drag area; without the
    // player controller in the scene there is no such area, so none count.
    const PlayerState* player = PlayerState::get();
    const bool onDragArea = player && player->cameraDragHeld();
    OrbitDrag drag;
    const sb::Vec2 axes = input.pointerAxes();
    drag.dx = axes.x;
    drag.dy = axes.y;
    if (input.touchCount() > 0 && onDragArea) {
        // Pixels since the last frame, with +y up like the pointer axes.
        const sb::Vec2 delta = input.touch(0).deltaPosition;
        drag.dx = delta.x * 0.25f;
        drag.dy = -delta.y * 0.25f;
    }
    drag.active = input.getPointerButton(0) && onDragArea;
    // The player's setting turns drags the other way round.
    if (GameSettings::invertDrag()) {
        drag.dx = -drag.dx;
        drag.dy = -drag.dy;
    }
    return drag;
}
