/*
 * Switches the bike camera by comparing riding() with the camera's enabled state, so it is touched
 * only on a change. The saved field of view and the flag for the yielded follow camera carry over
 * between frames, which lets each be put back once.
 */
#include "world/BikeCameraSwitch.h"

#include "cameras/BikeCamera_QVD1.h"
#include "cameras/SmoothFollow_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "state/PlayerState.h"

using namespace sb;

SB_REFLECT(BikeCameraSwitch, sb::Behaviour) {
    r.field("ride", &BikeCameraSwitch::ride)
        .describe(
            "The player rode the motorbike on the ground last frame (the motorbike camera runs)");
}

bool BikeCameraSwitch::riding() {
    const PlayerState* player = PlayerState::get();
    if (!player || player->flying()) return false;
    SceneObject* form = player->currentForm();
    if (!form || form->name() != "bike" || !form->activeInTree()) return false;
    // A transformation away from the bike freezes it where it stands until it is replaced.
    const RigidBody* body = form->component<RigidBody>();
    // A bike without a rigid body counts as ridden.
    return !body || !body->isKinematic();
}

void BikeCameraSwitch::onAfterFrame() {
    BikeCamera_QVD1* bike = object().component<BikeCamera_QVD1>();
    if (!bike) return;
    Camera* lens = object().component<Camera>();
    ride = riding();
    if (ride && !bike->enabled()) {
        // Read before the camera is enabled, since afterwards the lens may already hold the
        // widened value; -1 means nothing is saved.
        if (lens) fovBefore_ = lens->fieldOfView;
        bike->setEnabled(true);
    } else if (!ride && bike->enabled()) {
        bike->setEnabled(false);
    }
    if (!bike->enabled() && fovBefore_ >= 0) {
        if (lens) lens->fieldOfView = fovBefore_;
        fovBefore_ = -1;
    }

    SmoothFollow_QVD1* follow = object().component<SmoothFollow_QVD1>();
    const bool fixedView = bike->isActiveAndEnabled() && bike->Switch != 0;
    if (fixedView && follow && follow->enabled()) {
        // Only a follow camera found enabled is switched off and remembered, so one that was
        // already off stays off afterwards.
        follow->setEnabled(false);
        followYielded_ = true;
    } else if (!fixedView && followYielded_) {
        if (follow) follow->setEnabled(true);
        followYielded_ = false;
    }
}
