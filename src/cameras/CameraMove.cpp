/*
 * Keeps one turning speed, `x`, steered by the touches, and turns the camera about the vehicle by
 * that amount each frame.
 */
#include "cameras/CameraMove.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"

using namespace sb;

SB_REFLECT(CameraMove, sb::Behaviour) {
    r.field("cameraRotateSpeed", &CameraMove::cameraRotateSpeed)
        .describe("Turning speed of the turntable, faster while a finger drags sideways");
    r.field("vehicleRoot", &CameraMove::vehicleRoot)
        .describe("The object the turntable camera circles");
    r.field("x", &CameraMove::x)
        .describe("The turntable's turning speed this frame; kept by the camera");
}

void CameraMove::onFrame() {
    const float dt = world().time().deltaTime;
    const Input& input = Input::of(world());
    const Touch* only = nullptr;
    int down = 0;
    for (const Touch& t : input.touches()) {
        // Fingers lifted this frame are still listed; counting them would make one remaining
        // finger look like a pinch.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        ++down;
        only = &t;
    }
    if (down == 1) {
        // One finger: a sideways drag sets the turn; a finger held still keeps it.
        if (only->phase == TouchPhase::Moved) {
            // Faster drags count as 2 pixels, so at a speed of 5 the turn heads for at most 10
            // either way. The idle turn is 5 * 0.02 = 0.1.
            const float drag = math::clamp(only->deltaPosition.x, -2.0f, 2.0f);
            x = math::lerp(x, drag * cameraRotateSpeed, dt * 3);
        }
    } else {
        // No finger, or a pinch: drift back to the idle turn.
        x = math::lerp(x, cameraRotateSpeed * 0.02f, dt * 3);
    }
    if (SceneObject* root = vehicleRoot.get())
        transform().rotateAround(root->transform().position(), math::kUp, x);
}
