/*
 * Checks on each frame whether the window has lost focus during play and, if every condition
 * holds, presses pause on the mission timer beside it.
 */
#include "mission/FocusPause.h"

#include "mission/TimeController_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace sb;

SB_REFLECT(FocusPause, sb::Behaviour) {}

void FocusPause::onFrame() {
    // A time scale of zero counts as held already, whoever stopped it.
    if (Input::of(world()).hasFocus() || world().timeScale() == 0) return;
    TimeController_QVD1* timer = component<TimeController_QVD1>();
    if (!timer || !timer->isActiveAndEnabled() || TimeController_QVD1::isGamePaused) return;
    // Only where the player could have pressed pause: its button is on screen.
    const SceneObject* button = timer->buttonPaused.get();
    if (!button || !button->activeInTree()) return;
    timer->Pasue();
}
