/*
 * Turns the player entering this trigger into a lost mission: a collider tagged "Player" makes it
 * ask the dialogs component on the main camera for the failure dialog.
 */
#include "mission/MissionFail_QVD1.h"

#include "mission/GameDialogs_QVD1.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

SB_REFLECT(MissionFail_QVD1, sb::Behaviour) {}

void MissionFail_QVD1::onTriggerEnter(sb::Collider& other) {
    if (other.object().tag() != "Player") return;
    sb::log("col");
    if (sb::SceneObject* cam = world().findWithTag("MainCamera")) {
        if (auto* dialogs = cam->component<GameDialogs_QVD1>()) dialogs->Dia_Failed();
    }
}
